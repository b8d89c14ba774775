/*
 * Converts a resource id's UTF-8 text to a CString.
 */
#include "ui/Strings.h"

#include "res/resource.h"

CString LoadStringResource(UINT id) {
  switch (id) {
    case IDS_ABOUTBOX:
      return CString::FromUtf8(ZiffrantText::kAboutMenuItem);
    default:
      // Unknown ids yield empty text.
      return CString();
  }
}
