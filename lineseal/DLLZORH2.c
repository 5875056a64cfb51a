/* Placeholder until the seal library lands. */
#include <stdint.h>
__attribute__((visibility("default"))) int32_t DLLZORHVersao(void) { return 302; }
