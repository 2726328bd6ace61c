#include "tests/support/test_end.h"

#include <dlfcn.h>
#include <link.h>

static int test_KeepLoaded(dl_phdr_info* info, size_t, void*)
{
    if (info->dlpi_name && info->dlpi_name[0])
        dlopen(info->dlpi_name, RTLD_NOW | RTLD_NOLOAD | RTLD_NODELETE);
    return 0;
}

void TEST_KeepLoadedLibraries()
{
    dl_iterate_phdr(test_KeepLoaded, nullptr);
}
