/*
 * Asks glibc's allocator, via malloc_trim, to return freed heap memory to the system.
 */
#include "platform/Memory.h"

#include <malloc.h>

namespace kolt {

void returnFreedMemory() {
    ::malloc_trim(0);
}

}  // namespace kolt
