#include "res/Strings.h"

#include "res/resource.h"

namespace {

struct CStringEntry {
  UINT nId;
  const char* szText;
};

constexpr CStringEntry kStrings[] = {
    {IDS_ABOUTBOX, "&About Ziffrant..."},
    {IDS_WEB_ADDRESS, ZIFFRANT_WEB_ADDRESS},
    {IDS_MAIL_ADDRESS, ZIFFRANT_MAIL_ADDRESS},
    {IDS_AUTHOR1_NAME, ZIFFRANT_AUTHOR1_NAME},
    {IDS_AUTHOR1_ADDRESS, ZIFFRANT_AUTHOR1_ADDRESS},
    {IDS_AUTHOR2_NAME, ZIFFRANT_AUTHOR2_NAME},
    {IDS_AUTHOR2_ADDRESS, ZIFFRANT_AUTHOR2_ADDRESS},
    {IDS_PUBLISHED, ZIFFRANT_PUBLISHED},
    {IDS_VERSION, ZIFFRANT_VERSION},
};

}  // namespace

const char* ResStringUtf8(UINT id) {
  for (const CStringEntry& entry : kStrings)
    if (entry.nId == id) return entry.szText;
  return nullptr;
}

CString LoadResString(UINT id) {
  const char* text = ResStringUtf8(id);
  return text ? CString::FromUtf8(text) : CString();
}
