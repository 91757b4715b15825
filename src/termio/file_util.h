// Opening data files by mode letter under a file number.
#pragma once

#include <cstdio>
#include <string>

// Modes "I", "O", "A", "R", "B". fileNumber is -1 when "I" finds no file.
void OpenFile(const std::string& name, const std::string& mode, int shared, int recordLength,
              int& fileNumber);
// The stdio stream open under a file number, or nullptr.
std::FILE* FileStream(int fileNumber);
// Closes the file under the number (nothing when none is open there).
void CloseFile(int fileNumber);
// Closes every file opened through OpenFile.
void CloseAllFiles();
// Closes every file and restarts the numbering (tests).
void FileUtilResetForTests();
