#!/usr/bin/env bash
# Checks that the C and C++ sources follow the repository's .clang-format. With no argument it
# checks the files changed since main's last commit on record (origin/main when there is one) plus
# the working tree's changes, or the whole tree when that cannot be told; --all checks every file.
#   check-format.sh [--all]
set -uo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root" || exit 1
fmt=$(command -v clang-format-14 || command -v clang-format || true)
if [ -z "$fmt" ]; then
  echo "check-format: clang-format não encontrado (scripts/install-deps.sh --test o instala)" >&2
  exit 1
fi
sources() { grep -E '\.(c|cpp|h)$' | while read -r f; do [ -f "$f" ] && echo "$f"; done; }
if [ "${1:-}" = --all ] || ! git rev-parse -q --verify HEAD >/dev/null 2>&1; then
  files=$(git ls-files | sources)
else
  base=$(git rev-parse -q --verify origin/main 2>/dev/null || true)
  if [ -z "$base" ] || [ "$(git rev-parse HEAD)" = "$base" ]; then
    # A clean clone has nothing of its own: check the whole tree.
    files=$(git ls-files | sources)
  else
    files=$( { git diff --name-only "$(git merge-base "$base" HEAD)" HEAD; git diff --name-only HEAD; } | sort -u | sources)
  fi
fi
[ -z "$files" ] && { echo "check-format: nada a verificar"; exit 0; }
bad=()
while read -r f; do
  "$fmt" --dry-run --Werror "$f" >/dev/null 2>&1 || bad+=("$f")
done <<< "$files"
if [ ${#bad[@]} -gt 0 ]; then
  echo "check-format: ${#bad[@]} arquivo(s) fora do formato do repositório:" >&2
  printf '  %s\n' "${bad[@]}" >&2
  echo "corrija com: clang-format -i ${bad[*]}" >&2
  exit 1
fi
echo "check-format: $(wc -l <<< "$files") arquivo(s) no formato"
