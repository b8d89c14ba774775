#pragma once
// The string table: user-facing texts of the window kept by id, written in UTF-8 here and
// handed out as code-page text.

#include "platform/core/CString.h"
#include "platform/core/Types.h"

// Ids beyond resource.h: the project's own addresses shown in and opened from the about box.
#define IDS_WEB_ADDRESS 201      // the product web page
#define IDS_MAIL_ADDRESS 202     // the product e-mail address
#define IDS_AUTHOR1_NAME 203
#define IDS_AUTHOR1_ADDRESS 204
#define IDS_AUTHOR2_NAME 205
#define IDS_AUTHOR2_ADDRESS 206
#define IDS_PUBLISHED 207        // place and year of publication
#define IDS_VERSION 208          // "Ziffrant Версия 1.0"

// The texts themselves, shared by the string table and the about box's template.
#define ZIFFRANT_WEB_ADDRESS "https://ziffrant.example.org/"
#define ZIFFRANT_MAIL_ADDRESS "ziffrant@example.org"
#define ZIFFRANT_AUTHOR1_NAME "команда Ziffrant, вычисления"
#define ZIFFRANT_AUTHOR1_ADDRESS "calc@ziffrant.example.org"
#define ZIFFRANT_AUTHOR2_NAME "команда Ziffrant, окно"
#define ZIFFRANT_AUTHOR2_ADDRESS "window@ziffrant.example.org"
#define ZIFFRANT_PUBLISHED "ziffrant.example.org, 2026"
#define ZIFFRANT_VERSION "Ziffrant Версия 1.0"

// The text with this id; empty if the table has none (the caller then skips what needs it).
CString LoadResString(UINT id);
// The same as a UTF-8 literal (for templates and other tables built at compile time).
const char* ResStringUtf8(UINT id);
