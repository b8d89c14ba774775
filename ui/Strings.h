#pragma once
// The window's own texts and fixed targets, in UTF-8 (converted with CString::FromUtf8 where
// they are used), and the string table.

#include "platform/core/CString.h"
#include "platform/core/Types.h"

namespace ZiffrantText {

// String table entry 101: the item the main dialog adds to its system menu.
inline constexpr const char* kAboutMenuItem = "&About Ziffrant...";

// History files.
inline constexpr const char* kHistoryExtension = "txt";
inline constexpr const char* kNotTxtFile = "This file is not .txt !";
inline constexpr const char* kHistoryFilter = "Ziffra History Files (*.txt)|*.txt||";

// The settings file, in the current directory.
inline constexpr const char* kSettingsFile = "config.ini";

// The manual, relative to the current directory.
inline constexpr const char* kGuidePath = "guide/guide.htm";

// The about box: the product's web page and mail addresses, and its two authors.
inline constexpr const char* kWebAddress = "https://ziffrant.example.org/";
inline constexpr const char* kWebText = "ziffrant.example.org";
inline constexpr const char* kProductMail = "ziffrant@example.org";
inline constexpr const char* kAuthor1Mail = "team@example.org";
inline constexpr const char* kAuthor2Mail = "community@example.org";
inline constexpr const char* kAuthorPrefix = "Автор: ";
inline constexpr const char* kAuthor1Name = "Команда Ziffrant";
inline constexpr const char* kAuthor2Name = "Сообщество Ziffrant";
inline constexpr const char* kMailScheme = "mailto:";
inline constexpr const char* kMailSubject = "?subject=how";

}  // namespace ZiffrantText

// The text of a string-table entry; empty for an id the table does not hold.
CString LoadStringResource(UINT id);
