/* For the preloaded test and benchmark libraries: finds the definition that
 * a replaced function would have had, the next one after the library's own. */
#ifndef RAILSHOW_NEXT_SYMBOL_H
#define RAILSHOW_NEXT_SYMBOL_H

#include <dlfcn.h>
#include <string.h>

/* ISO C has no cast from an object pointer to a function pointer. */
#define RESOLVE_NEXT(fn, name)                    \
    do {                                          \
        if (!(fn)) {                              \
            void *sym_ = dlsym(RTLD_NEXT, name);  \
            memcpy(&(fn), &sym_, sizeof(fn));     \
        }                                         \
    } while (0)

#endif
