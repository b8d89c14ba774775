#pragma once
// The window's own texts and fixed targets, in UTF-8 (converted with CString::FromUtf8 where
// they are used). The texts the about box shows come from res/Strings.h.

#include "res/Strings.h"

namespace ZiffrantText {

// History files.
inline constexpr const char* kHistoryExtension = "txt";
inline constexpr const char* kNotTxtFile = "This file is not .txt !";
inline constexpr const char* kHistoryFilter = "Ziffra History Files (*.txt)|*.txt||";

// The manual, relative to the current directory.
inline constexpr const char* kGuidePath = "guide/guide.htm";

// The about box: the product's web page and mail addresses, and its two authors.
inline constexpr const char* kWebAddress = "https://ziffrant.example.org/";
inline constexpr const char* kProductMail = "info@ziffrant.example.org";
inline constexpr const char* kAuthor1Mail = "team@ziffrant.example.org";
inline constexpr const char* kAuthor2Mail = "community@ziffrant.example.org";
inline constexpr const char* kMailScheme = "mailto:";
inline constexpr const char* kMailSubject = "?subject=how";

}  // namespace ZiffrantText
