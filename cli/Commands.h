#pragma once

#include <string>
#include <vector>

namespace cofrix::cli {

using Arguments = std::vector<std::string>;

// Each command gets the words after its name and returns the exit status.
int RunInfo(const Arguments& args);
int RunDump(const Arguments& args);
// Keeps IN's format unless --format names another.
int RunResave(const Arguments& args);
// Protects a file in an old format in place, its backup too.
int RunProtect(const Arguments& args);
// The XML exchange of the desktop vault.
int RunExport(const Arguments& args);
int RunImport(const Arguments& args);
// Merges another file of the vault (a sync service's conflict copy) into FILE.
int RunMerge(const Arguments& args);

}  // namespace cofrix::cli
