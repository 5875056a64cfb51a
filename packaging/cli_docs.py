#!/usr/bin/env python3
"""Writes the manual page pqxzel-cli(1) and the bash completion of pqxzel-cli from the program's own
"--help" and "--version", so that neither can drift from the command line they describe.

    cli_docs.py PQXZEL-CLI MAN_OUT COMPLETION_OUT

MAN_OUT is written plain and gzip-compressed (MAN_OUT.gz, without a time stamp)."""
import gzip
import os
import re
import subprocess
import sys
import tempfile

OPTION = re.compile(r"--[a-z][a-z0-9-]*")
COMMAND_LINE = re.compile(r"^\s+([a-z][a-z0-9-]*)(?:\s+(.*))?$")


def run(cli, args, home):
    # The program must not read or write the builder's own settings, caches or databases.
    env = dict(os.environ, HOME=home, XDG_CONFIG_HOME=home + "/config", XDG_CACHE_HOME=home + "/cache",
               XDG_DATA_HOME=home + "/data", PQXZEL_INI=home + "/nenhum.ini", LC_ALL="C.UTF-8")
    for name in ("PQXZEL_USER", "PQXZEL_PASSWORD", "PQXZEL_DB_USER", "PQXZEL_DB_PASSWORD"):
        env.pop(name, None)
    p = subprocess.run([cli] + args, env=env, cwd=home, capture_output=True, text=True, timeout=60)
    if p.returncode != 0:
        sys.exit(f"{' '.join([cli] + args)} terminou com {p.returncode}: {p.stderr.strip()}")
    return p.stdout


class Help:
    """What the help text declares: the synopsis, the global options (with their value and
    description when the help gives them) and the commands with their usage."""

    def __init__(self, text):
        self.text = text
        self.synopsis = ""
        self.options = []   # (names, value, description)
        self.commands = []  # (name, usage)
        in_commands = False
        for line in text.splitlines():
            m = re.match(r"^\s*(?:uso|usage)\s*:\s*(.*)$", line, re.I)
            if m and not self.synopsis:
                self.synopsis = re.sub(r"^\S*pqxzel-cli\s*", "", m.group(1).strip())
                continue
            if re.match(r"^\s*(?:comandos|commands)\s*:", line, re.I):
                in_commands = True
                continue
            if in_commands:
                c = COMMAND_LINE.match(line)
                if c:
                    self.commands.append((c.group(1), (c.group(2) or "").strip()))
                elif line.strip() and not line[0].isspace():
                    in_commands = False
                elif line.strip() and self.commands:
                    # a usage or description carried on to the next line
                    name, usage = self.commands[-1]
                    self.commands[-1] = (name, (usage + " " + line.strip()).strip())
                continue
            o = re.match(r"^\s+((?:-\w,\s*)?--[a-z][a-z0-9-]*)(?:[ =]<?([^\s>]+)>?)?(?:\s{2,}(.*))?$", line)
            if o:
                self.options.append((o.group(1), o.group(2) or "", (o.group(3) or "").strip()))
            elif self.options and line.startswith("      ") and line.strip():
                names, value, desc = self.options[-1]
                self.options[-1] = (names, value, (desc + " " + line.strip()).strip())
        if not self.options:
            # A terse help names the global options in its synopsis only: [--db PASTA] [--yes|--no].
            for group in re.findall(r"\[([^\]]+)\]", self.synopsis):
                for part in re.split(r"\s+(?=--)|\|", group):
                    words = part.split()
                    if words and words[0].startswith("--"):
                        self.options.append((words[0], " ".join(words[1:]), ""))
        if not any("--help" in o[0] for o in self.options):
            self.options.append(("-h, --help", "", ""))
        if not any("--version" in o[0] for o in self.options):
            self.options.append(("--version", "", ""))
        # A help that names "COMANDO --help" answers it for each command without running it.
        self.per_command_help = bool(re.search(r"(?:COMANDO|COMMAND)\s+--help", text))


def option_values(usage):
    """{"--opt": "VALUE"} for each option of a usage text; VALUE is "" for a flag. A value is the word
    after the option in capitals (ARQUIVO, PASTA, AAAAMM) or a list of choices (E|M|R, valor|tipo)."""
    out = {}
    for m in OPTION.finditer(usage):
        value = ""
        after = usage[m.end():]
        if after[:1] == " ":
            rest = after.lstrip()
            tok = re.match(r"<[^>\s]+>|[^\s\[\]()<]+", rest)
            if tok and not rest.startswith(("[", "(", "|", "-")):
                t = tok.group(0).strip("<>").rstrip(".,;")
                if t == t.upper() or ("|" in t and all(t.split("|"))):
                    value = t
        if value or m.group(0) not in out:
            out[m.group(0)] = value
    return out


def subcommands(usage):
    """The words a command takes first when its usage offers alternatives that start with one:
    "limits ... | mirror ... | followup ..." gives limits, mirror, followup."""
    parts = [p.split()[0] for p in usage.split(" | ") if p.split()]
    words = [p for p in parts if re.fullmatch(r"[a-z][a-z0-9-]*", p)]
    return words if len(words) >= 2 and parts[0] == words[0] else []


def roff(text):
    text = text.replace("\\", "\\e").replace("-", "\\-")
    return "\\&" + text if text[:1] in (".", "'") else text


FIXED_DESCRIPTION = (
    "Executa sem janelas as operações do programa PQX\\-ZEL (programação físico\\-orçamentária "
    "ambulatorial do SUS) sobre o banco de dados PQXZEL.GDB: criação e atualização do banco, importação "
    "das tabelas nacionais e do cadastro de estabelecimentos, valores, limites financeiros, consistência, "
    "exportações e relatórios. Serve para automação e para testes; cada comando que corresponde a um item "
    "do menu faz o login e recusa o usuário sem essa permissão.")

FIXED_SECTIONS = r""".SH AMBIENTE
.TP
.B PQXZEL_INI
Outro arquivo de configuração no lugar de PQXZEL.ini.
.TP
.BR PQXZEL_USER ", " PQXZEL_PASSWORD
Usuário e senha do programa, no lugar de \-\-user e \-\-password (a senha não aparece na lista de processos).
.TP
.BR PQXZEL_DB_USER ", " PQXZEL_DB_PASSWORD
Usuário e senha da conexão com o Firebird, no lugar de USER e PASSWORD da seção [IB] de PQXZEL.ini.
.TP
.B PQXZEL_REPORT_DIR
Pasta dos arquivos de relatório (PAxIPU.TXT, COMPARA_PA.TXT, ...).
.SH ARQUIVOS
.TP
.I ~/.config/pqxzel/PQXZEL.ini
Configuração do usuário: seção [IB], chave BANCO (a pasta do banco; \fIservidor\fR:\fI/pasta\fR
alcança um servidor Firebird) e, quando o banco está num servidor, USER e PASSWORD.
.TP
.I ~/.local/share/pqxzel/PQXZEL.GDB
Banco de dados criado no primeiro uso, quando nenhum está configurado.
.TP
.I ~/Documentos/pqxzel
Arquivos de relatório do programa instalado (a pasta de documentos do usuário).
.TP
.I /usr/share/pqxzel
Modelo do banco (PQXZEL.NEW), arquivos de atualização, chaves, padrões (pqxzel\-defaults.ini) e
PQX_LEIAME.txt.
.SH "STATUS DE SAÍDA"
0 quando todo o trabalho foi feito; 1 em falha; 2 em erro de uso ou, onde o comando o diz, quando
houve ocorrências; 128 mais o número do sinal quando interrompido (Ctrl\-C desfaz o trabalho em curso).
.SH "VEJA TAMBÉM"
.BR pqxzel (1)
para o programa com janelas; a seção "Vários computadores" do LEIA\-ME do projeto para um banco
compartilhado num servidor Firebird.
"""


def manpage(h, version, command_help):
    out = ["'\\\" -*- coding: utf-8 -*-", f'.TH PQXZEL\\-CLI 1 "" "{roff(version)}" "Comandos do usuário"',
           ".SH NOME", "pqxzel\\-cli \\- operações do PQX\\-ZEL pela linha de comando",
           ".SH SINOPSE", ".B pqxzel\\-cli", roff(h.synopsis), ".SH DESCRIÇÃO", FIXED_DESCRIPTION,
           ".SH OPÇÕES"]
    for names, value, desc in h.options:
        out.append(".TP")
        out.append("\\fB" + roff(names) + "\\fR" + (" \\fI" + roff(value) + "\\fR" if value else ""))
        out.append(roff(desc) if desc else "Opção global (antes do comando).")
    out.append(".SH COMANDOS")
    for name, usage in h.commands:
        out += [".TP", ".B " + roff(name), roff(usage) if usage else "(sem argumentos)"]
        text = command_help.get(name, "").strip("\n")
        if text:
            out += [".RS", ".nf"] + [roff(l) if l.strip() else "" for l in text.splitlines()] + [".fi", ".RE"]
    out.append(FIXED_SECTIONS.rstrip("\n"))
    return "\n".join(out) + "\n"


def value_completion(value):
    """The bash words that complete an option's value or an argument of that name."""
    v = value.upper()
    if not value:
        return None
    if "PASTA" in v or "FOLDER" in v or v.startswith("DIR"):
        return "dirs"
    if v.startswith("ARQ") or "FILE" in v:
        return "files"
    if "|" in value:
        return "words:" + " ".join(w for w in value.split("|") if w and w != "...")
    return "none"


def completion(h, command_help):
    global_values = {}
    for names, value, _ in h.options:
        for n in OPTION.findall(names):
            global_values[n] = value
    per_command = {}
    values = dict(global_values)
    for name, usage in h.commands:
        # A command's own help, when there is one, says its options; the list's line may only
        # describe the command.
        opts = option_values(command_help[name] if name in command_help else usage)
        opts.pop("--help", None)
        per_command[name] = sorted(opts)
        for o, v in opts.items():
            if v and o not in values:
                values[o] = v
    by_kind = {}
    for o, v in sorted(values.items()):
        kind = value_completion(v)
        if kind:
            by_kind.setdefault(kind, []).append(o)
    takes_value = "|".join(sorted(o for o, v in global_values.items() if v)) or "--__nenhuma"
    lines = ["# bash completion of pqxzel-cli; written at build time from \"pqxzel-cli --help\".",
             "_pqxzel_cli()", "{",
             "    local cur=${COMP_WORDS[COMP_CWORD]} prev=\"\" cmd=\"\" at=0 i w",
             "    ((COMP_CWORD > 0)) && prev=${COMP_WORDS[COMP_CWORD - 1]}",
             "    COMPREPLY=()",
             "    for ((i = 1; i < COMP_CWORD; i++)); do",
             "        w=${COMP_WORDS[i]}",
             "        case $w in",
             f"        {takes_value}) ((i++)) ;;",
             "        -*) ;;",
             "        *) cmd=$w; at=$i; break ;;",
             "        esac",
             "    done",
             "    case $prev in"]
    for kind, opts in sorted(by_kind.items()):
        pattern = "|".join(opts)
        if kind == "dirs":
            action = 'mapfile -t COMPREPLY < <(compgen -d -- "$cur"); compopt -o filenames 2>/dev/null'
        elif kind == "files":
            action = 'mapfile -t COMPREPLY < <(compgen -f -- "$cur"); compopt -o filenames 2>/dev/null'
        elif kind.startswith("words:"):
            action = f'mapfile -t COMPREPLY < <(compgen -W "{kind[6:]}" -- "$cur")'
        else:
            action = ":"
        lines.append(f"    {pattern}) {action}; return ;;")
    lines += ["    esac",
              "    if [[ -z $cmd ]]; then",
              "        if [[ $cur == -* ]]; then",
              "            mapfile -t COMPREPLY < <(compgen -W \"" + " ".join(sorted(global_values)) + "\" -- \"$cur\")",
              "        else",
              "            mapfile -t COMPREPLY < <(compgen -W \"" + " ".join(n for n, _ in h.commands) + "\" -- \"$cur\")",
              "        fi",
              "        return",
              "    fi",
              "    local opts=\"\"",
              "    case $cmd in"]
    for name, opts in per_command.items():
        if opts:
            lines.append(f"    {name}) opts=\"{' '.join(opts)}\" ;;")
    lines += ["    esac", "    local subs=\"\"", "    case $cmd in"]
    for name, usage in h.commands:
        subs = subcommands(usage)
        if subs:
            lines.append(f"    {name}) subs=\"{' '.join(subs)}\" ;;")
    lines += ["    esac",
              "    if [[ -n $subs && $COMP_CWORD -eq $((at + 1)) && $cur != -* ]]; then",
              "        mapfile -t COMPREPLY < <(compgen -W \"$subs\" -- \"$cur\")",
              "    elif [[ $cur == -* ]]; then",
              "        mapfile -t COMPREPLY < <(compgen -W \"$opts\" -- \"$cur\")",
              "    else",
              "        mapfile -t COMPREPLY < <(compgen -f -- \"$cur\")",
              "        compopt -o filenames 2>/dev/null",
              "    fi",
              "}",
              "complete -F _pqxzel_cli pqxzel-cli",
              ""]
    return "\n".join(lines)


def main():
    if len(sys.argv) != 4:
        sys.exit(__doc__)
    cli, man_out, completion_out = (os.path.abspath(a) for a in sys.argv[1:])
    with tempfile.TemporaryDirectory(prefix="pqxzel-docs-") as home:
        h = Help(run(cli, ["--help"], home))
        version = run(cli, ["--version"], home).strip().splitlines()[0]
        command_help = {}
        if h.per_command_help:
            for name, _ in h.commands:
                command_help[name] = run(cli, [name, "--help"], home)
    if not h.commands:
        sys.exit("a ajuda de pqxzel-cli não lista comandos")
    page = manpage(h, version, command_help)
    with open(man_out, "w", encoding="utf-8") as f:
        f.write(page)
    with open(man_out + ".gz", "wb") as raw:
        with gzip.GzipFile(filename="", mode="wb", fileobj=raw, compresslevel=9, mtime=0) as z:
            z.write(page.encode("utf-8"))
    with open(completion_out, "w", encoding="utf-8") as f:
        f.write(completion(h, command_help))


if __name__ == "__main__":
    main()
