/*
 * Holds the failure messages as static literals, because an outcome's m_strMessage is a
 * string_view that only points at one and must stay valid after the calculation has returned. A
 * message built at run time would have to outlive each outcome that refers to it.
 */
#pragma once
// User-facing texts of the calculation, in UTF-8; shown through CString::FromUtf8.

namespace CalcTexts {
inline constexpr const char* kInvalidChar = "Ошибка синтаксис! Вы ввели неверный символ !";
inline constexpr const char* kTwoOperators = "Ошибка синтаксиса! Вы ввели два знака операции подряд !";
inline constexpr const char* kSyntax = "Ошибка синтаксиса!";
inline constexpr const char* kBracketCount = "Ошибка синтаксиса! Не хватает одной или более скобок.";
inline constexpr const char* kBracketOrder = "Ошибка синтаксиса! Неверный порядок следования скобок.";
inline constexpr const char* kOperatorBeforeBracket =
    "Ошибка синтаксиса! Перед скобкой не должен стоять знак операции.";
inline constexpr const char* kWrongOperator = "Ошибка синтаксиса! Неверный знак операции.";
inline constexpr const char* kOperatorAfterBracket =
    "Ошибка синтаксиса! После скобки должен стоять знак операции.";
// The list leaves out the minus, which can be a number's sign as well as an operator.
inline constexpr const char* kAfterOpenBracket =
    "Ошибка синтаксиса! После скобки ( не должны стоять знаки +, *, /, ^, ).";
inline constexpr const char* kDigitAfterComma = "Ошибка синтаксиса! После запятой должна стоять цифра.";
inline constexpr const char* kAfterOperator =
    "Ошибка синтаксиса! После знака опреации должна стоять цифра или скобка (.";
inline constexpr const char* kOperatorAtEnd =
    "Ошибка синтаксиса! На коце строки не должно быть знака операции.";
inline constexpr const char* kTwoCommas = "Ошибка синтаксиса! В одном числе не может быть 2 запятых.";
// Chosen by MessageOf from the evaluation's failure, after the value text has been cleared.
inline constexpr const char* kDivisionByZero = "Ошибка! Деление на ноль !!!";
// A number beyond the capacity.
inline constexpr const char* kOverflow = "Ошибка! Переполнение памяти!";
// Set while std::bad_alloc is being handled, so it matters that pointing at a literal allocates
// nothing.
inline constexpr const char* kOutOfMemory = "Ошибка! Не хватает памяти для вычисления.";
}  // namespace CalcTexts
