#pragma once
// The string table, and the texts that the about box's template shows before its dialog fills
// in its own (the same ones).

#include "platform/core/CString.h"
#include "platform/core/Types.h"
#include "Version.h"

#define ZIFFRANT_VERSION "Ziffrant Версия " ZIFFRANT_VERSION_NUMBER
#define ZIFFRANT_PUBLISHED "Опубликовано в Интернете, 2026"
#define ZIFFRANT_WEB_TEXT "ziffrant.example.org"
#define ZIFFRANT_MAIL_TEXT "info@ziffrant.example.org"
#define ZIFFRANT_AUTHOR1_TEXT "Автор: Команда Ziffrant"
#define ZIFFRANT_AUTHOR2_TEXT "Автор: Сообщество Ziffrant"

// The text with this id in code page 1251; empty if the table has none.
CString LoadResString(UINT id);
