// ERROR.LOG in the door directory: a dated record for each problem the door
// found, appended whole or not at all.
#pragma once

#include <string>
#include <vector>

// "******* mm-dd-yyyy hh:mm:ss userName".
std::string BuildErrorLogHeader(const std::string& date, const std::string& time,
                                const std::string& userName);
// The header for now and the caller known so far (none before the drop file
// is read).
std::string ErrorLogHeaderNow();
// Appends the header and "       ERROR-" + what, each line ended by CR LF. A
// record that does not fit is taken back whole. What went wrong is handed
// back in *problems, one line for the sysop each (RecordInErrorLog, in
// notice.h, tells them).
void AppendErrorLog(const std::string& header, const std::string& what, std::vector<std::string>* problems);
