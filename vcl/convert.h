// Number and date texts in the user's locale conventions; failures raise vcl::Error
// with the platform's conversion messages.
#pragma once

#include <cstdint>
#include <string>

namespace vcl {

bool TryStrToInt(const std::string& text, int& value);
int StrToInt(const std::string& text);  // "'%s' is not a valid integer value"

double StrToFloat(const std::string& text);  // "'%s' is not a valid floating point value"
std::string FloatToStr(double value);

// Currency: a fixed-point amount with four decimal places, held as amount * 10000.
int64_t StrToCurr(const std::string& text);
std::string CurrToStr(int64_t amount);

// Date-time: days since 30 December 1899, the fraction being the time of day.
double StrToDateTime(const std::string& text);  // "'%s' is not a valid date and time"
std::string DateTimeToStr(double value);

// Round to the nearest integer, halves to the even neighbour.
int64_t RoundEven(double value);

}  // namespace vcl
