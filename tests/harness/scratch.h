/* Scratch folders of the test programs.  Each is made by the process that
 * uses it, under a name no other folder has at that moment (process ids
 * come round again, and every Wine session of a prefix shares one
 * temporary folder), and only that process removes it: when asked, or at
 * the latest when it ends. */
#pragma once

#include <string>

/* A new empty folder "ravolt-WHAT-PID-N" in UNDER (by default the
 * temporary folder), without a separator at its end; empty when none
 * could be made. */
std::string ScratchFolder(const char *what, const std::string &under = "");

/* NAME in a scratch folder of the process's own, made on first use. */
std::string ScratchPath(const std::string &name);

/* Removes one of ScratchFolder's folders with everything in it. */
void ScratchRemove(const std::string &dir);
