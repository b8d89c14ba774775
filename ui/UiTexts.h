#pragma once
// The window's own texts and fixed targets, in UTF-8 (converted with CString::FromUtf8 where
// they are used). The texts the about box's template shows come from res/Strings.h.

#include "res/Strings.h"

namespace UiTexts {

// History files.
inline constexpr const char* kHistoryExtension = "txt";
inline constexpr const char* kNotTxtFile = "This file is not .txt !";
inline constexpr const char* kHistoryFilter = "Ziffra History Files (*.txt)|*.txt||";

// The kept history (history.txt) found damaged or unreadable at start-up; %1 is its path, %2
// the path it was moved to.
inline constexpr const char* kDamagedHistoryMovedAside =
    "Файл истории %1 не удалось прочитать: он повреждён или недоступен. Он сохранён под именем %2, "
    "а история начата заново.";
inline constexpr const char* kDamagedHistoryLeftAlone =
    "Файл истории %1 не удалось прочитать: он повреждён или недоступен. Переименовать его тоже "
    "не удалось, поэтому до закрытия окна он не изменяется, а история начата заново.";

// The manual: first under the current directory, then where installing puts it (the folder
// given as a path from the program's folder when the program is built), then where the build
// tree keeps its copy (beside the folder of the program's build folder).
inline constexpr const char* kGuidePath = "guide/guide.htm";
inline constexpr const char* kGuideFile = "guide.htm";
inline constexpr const char* kBuildTreeGuide = "../guide/guide.htm";

// Shown, followed by the path or address, when the desktop could not open a target.
inline constexpr const char* kCannotOpen = "Не удалось открыть: ";

// The about box: the product's web page and mail addresses, and its two authors.
inline constexpr const char* kWebAddress = "https://ziffrant.example.org/";
inline constexpr const char* kProductMail = "info@ziffrant.example.org";
inline constexpr const char* kAuthor1Mail = "team@ziffrant.example.org";
inline constexpr const char* kAuthor2Mail = "community@ziffrant.example.org";
inline constexpr const char* kMailScheme = "mailto:";
inline constexpr const char* kMailSubject = "?subject=how";

}  // namespace UiTexts
