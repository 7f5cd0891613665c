/* A fresh home folder for the stand-in's queue managers and blank-padded
 * name fields (simhome.h). */
#include "simhome.h"

#include <cstdlib>
#include <cstring>

#ifdef _WIN32
#include <windows.h>
#endif

void SimTestSetEnv(const char *name, const char *value)
{
#ifdef _WIN32
    _putenv_s(name, value);
    SetEnvironmentVariableA(name, value);
#else
    setenv(name, value, 1);
#endif
}

std::string SimTestHome(void)
{
    std::string base = ScratchFolder("mqsim");
    SimTestSetEnv("RAVOLT_MQSIM_HOME", base.c_str());
    return base;
}

void SimFill(char *field, size_t size, const char *text)
{
    size_t n = strlen(text);
    memset(field, ' ', size);
    memcpy(field, text, n < size ? n : size);
}
