#pragma once
// What the fuzz targets share: a private scratch folder as the working directory (the settings
// file lives in the current directory), writing the input to a file there, the message boxes
// of one run recorded instead of shown, and a check that stops the run with a clear reason.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/core/CString.h"
#include "platform/core/Types.h"

namespace FuzzSupport {

struct CShownMessage {
  CString text;
  UINT type;
};

// Creates a fresh folder (under /dev/shm when it exists, else the temporary folder), removed at
// exit, and installs the recording message presenter. Call once, from LLVMFuzzerInitialize.
void PrepareScratchDirectory();

// The scratch folder is the current directory while this object lives; the fuzzer's own
// folder is current again afterwards, so that its corpus and artifact paths keep their meaning
// (pass an absolute -artifact_prefix: a finding aborts inside the scratch folder).
class CInScratchDirectory {
public:
  CInScratchDirectory();
  ~CInScratchDirectory();
  CInScratchDirectory(const CInScratchDirectory&) = delete;
  CInScratchDirectory& operator=(const CInScratchDirectory&) = delete;

private:
  int m_previous;
};
// The messages shown since the last TakeMessages.
std::vector<CShownMessage> TakeMessages();
// Writes bytes as the whole content of name (in the scratch folder).
void WriteFileBytes(const char* name, const uint8_t* data, size_t size);
// Prints what was violated and aborts, so libFuzzer keeps the input as a finding.
[[noreturn]] void Fail(const std::string& what);
inline void Check(bool condition, const std::string& what) {
  if (!condition) Fail(what);
}

}  // namespace FuzzSupport
