/*
 * Finds a string id in a constant UTF-8 table by linear search and returns its text as a CString.
 */
#include "res/Strings.h"

#include "res/resource.h"

namespace {

struct CStringEntry {
  UINT nId;
  const char* szText;  // UTF-8
};

constexpr CStringEntry kStrings[] = {
    {IDS_ABOUTBOX, "&About Ziffrant..."},
};

}  // namespace

CString LoadResString(UINT id) {
  for (const CStringEntry& entry : kStrings)
    if (entry.nId == id) return CString::FromUtf8(entry.szText);
  return CString();
}
