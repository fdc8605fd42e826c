// The items of a -summary group, read by the first pass of the group
// analysis (counting the summation fields) and by the summary analyser.
#pragma once

#include "commands/dravoex/group_items.h"

enum SummaryKeyword { SUM_FIELD, SUM_SUPPRESS, SUM_FIRST, SUM_LAST };

inline constexpr KeywordSpec kSummaryKeywords[] = {
    {"field=", VALUE_PLAIN, SUM_FIELD},
    {"suppress", VALUE_NONE, SUM_SUPPRESS},
    {"first", VALUE_NONE, SUM_FIRST},
    {"last", VALUE_NONE, SUM_LAST},
};
inline constexpr char kSummaryGroupName[] = "-summary";
