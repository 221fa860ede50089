#pragma once
// The local calendar date and time of day, as the C runtime gives it. The clock takes its
// season from it, the log its time stamps, backups and rankings their dates.

#include <functional>

struct LocalDateTime
{
    int year = 0;     // full year
    int month = 0;    // 1 to 12
    int weekday = 0;  // 1 to 7, Sunday 1
    int day = 0;      // day of the month
    int hour = 0;
    int minute = 0;
    int second = 0;

    // The current local time; every field 0 when the conversion fails.
    static LocalDateTime now();

    // Puts a source in place of the real local time (tests); nullptr restores the real one.
    static void setSource(std::function<LocalDateTime()> source);
};
