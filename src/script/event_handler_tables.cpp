// The event handlers' label tables, by handler number: the labels for selectors 1, 2, 3, ... (entry 0
// is label 0x00), and the variants. Numbers 115 and 116 name no handler.
#include <initializer_list>

#include "script/schedule.h"

namespace {

// Builds a row of variant v with labelCount starting at 1, so index 0 keeps label 0x00 and the
// given labels fill indexes 1, 2, 3 in order. For example, Plain({0xA0, 0x9F, 0xC9}) gives
// labelCount 4 and labels {0x00, 0xA0, 0x9F, 0xC9, 0x00}. The labels array has five slots, so a
// row takes at most four labels.
constexpr EventHandler Row(EventVariant v, std::initializer_list<uint8_t> labels) {
    EventHandler h{v, 1, {0, 0, 0, 0, 0}, 0, 0, 0, 0, 0, 0};
    for (uint8_t l : labels) h.labels[h.labelCount++] = l;
    return h;
}

// Has variant Empty and labelCount 0. RunEventHandler tests the variant and cancels before any
// lookup, and GotoEventByTable would reject every selector anyway, since no index is below 0.
constexpr EventHandler Empty() {
    return EventHandler{EventVariant::Empty, 0, {0, 0, 0, 0, 0}, 0, 0, 0, 0, 0, 0};
}

// A row with no extra fields. RunEventHandler's default case keeps the caller's selector as it is,
// so the selector alone picks the label.
constexpr EventHandler Plain(std::initializer_list<uint8_t> labels) {
    return Row(EventVariant::Plain, labels);
}

// Two labels only, the one for selector 0 first; `selectorBefore` is the selector before `hour`.
constexpr EventHandler ByHour(uint8_t label0, uint8_t label1, uint8_t hour, uint8_t selectorBefore) {
    // Unlike Row, this puts label0 at index 0 with a count of 2, and the caller's selector is
    // replaced. HourSelector gives selectorBefore while the calendar hour is below hour and 1 -
    // selectorBefore from then on. Row 5, ByHour(0xBD, 0xB7, 18, 1), gives selector 1 and label
    // 0xB7 before 18:00, then selector 0 and label 0xBD. Row 19, (0x99, 0x9A, 18, 0), goes from
    // 0x99 to 0x9A. Only 0 and 1 give a selector that is below the count of 2.
    return EventHandler{EventVariant::ByHour, 2, {label0, label1, 0, 0, 0}, hour, selectorBefore, 0, 0, 0, 0};
}

// RunEventHandler calls Unlock only after the jump succeeds. Unlock decrements the lock byte in
// column `column` of each schedule row from firstRow to lastRow inclusive, stopping short of
// kScheduleRows. Row 11, (0, 30, 9), touches rows 0 to 30 of column 9, which is 31 bytes. Row 28,
// (30, 30, 5), touches only row 30, column 5.
constexpr EventHandler Unlocking(std::initializer_list<uint8_t> labels, uint8_t firstRow, uint8_t lastRow,
                                 uint8_t column) {
    EventHandler h = Row(EventVariant::Unlocking, labels);
    // These are set after Row has filled the labels and the count, so those stay as built.
    h.firstRow = firstRow;
    h.lastRow = lastRow;
    h.column = column;
    return h;
}

// flagWord picks a word of g_SaveBlock.StoryFlags. When bit 0 of that word is set, RunEventHandler
// backs onto the no-event instruction before looking at any label, so no selector runs. Rows 130
// and 158 test words 7 and 12.
constexpr EventHandler Cancelling(std::initializer_list<uint8_t> labels, uint8_t flagWord) {
    EventHandler h = Row(EventVariant::Cancelling, labels);
    h.flagWord = flagWord;
    return h;
}

}  // namespace

// Built at compile time, so a row with too many labels fails the build.
// clang-format off
constexpr EventHandler EventHandlerTable[kEventHandlerCount] = {
    /*   0 */ Plain({0x97}),
    /*   1 */ Plain({0x9E}),
    /*   2 */ Plain({0xA2}),
    /*   3 */ Plain({0xA5}),
    /*   4 */ Plain({0xAE}),
    /*   5 */ ByHour(0xBD, 0xB7, 18, 1),
    /*   6 */ Plain({0xC0}),
    /*   7 */ Plain({0xA0, 0x9F, 0xC9}),
    /*   8 */ Plain({0xCC}),
    /*   9 */ Plain({0xBA}),
    /*  10 */ Plain({0xA8}),
    /*  11 */ Unlocking({0x9B}, 0, 30, 9),
    /*  12 */ Plain({0xB1}),
    /*  13 */ Plain({0xC3}),
    /*  14 */ Plain({0xAB}),
    /*  15 */ Plain({0xCD}),
    /*  16 */ Plain({0xB4}),
    /*  17 */ Plain({0xC6}),
    /*  18 */ Plain({0x97}),
    /*  19 */ ByHour(0x99, 0x9A, 18, 0),
    /*  20 */ Plain({0x9E}),
    /*  21 */ Plain({0x9F}),
    /*  22 */ Plain({0xA1}),
    /*  23 */ Plain({0xA4}),
    /*  24 */ Plain({0xA5}),
    /*  25 */ ByHour(0xA6, 0xA8, 17, 0),
    /*  26 */ Plain({0xA9}),
    /*  27 */ Plain({0xAE, 0xAD}),
    /*  28 */ Unlocking({0xA0}, 30, 30, 5),
    /*  29 */ Plain({0x9C}),
    /*  30 */ Plain({0xAA}),
    /*  31 */ Unlocking({0xA3}, 0, 31, 6),
    /*  32 */ Plain({0xAC}),
    /*  33 */ Plain({0xAB}),
    /*  34 */ Plain({0xAF}),
    /*  35 */ Plain({0x97}),
    /*  36 */ Plain({0x9A}),
    /*  37 */ Plain({0x9D}),
    /*  38 */ Plain({0xA0}),
    /*  39 */ Plain({0xA2}),
    /*  40 */ Plain({0xA4}),
    /*  41 */ ByHour(0xA5, 0xA7, 17, 0),
    /*  42 */ Plain({0xA8}),
    /*  43 */ Plain({0xAB}),
    /*  44 */ Plain({0xAC}),
    /*  45 */ Plain({0x9E}),
    /*  46 */ Plain({0xA1}),
    /*  47 */ Plain({0xB3, 0xA9}),
    /*  48 */ Plain({0x9F}),
    /*  49 */ Unlocking({0xA3}, 0, 30, 7),
    /*  50 */ Plain({0xAA}),
    /*  51 */ Plain({0x9B}),
    /*  52 */ Plain({0x99}),
    /*  53 */ Plain({0x99}),
    /*  54 */ Plain({0xAC}),
    /*  55 */ Plain({0xAD}),
    /*  56 */ Plain({0xAE}),
    /*  57 */ Plain({0xAF}),
    /*  58 */ Plain({0xB7}),
    /*  59 */ Plain({0xC2}),
    /*  60 */ Plain({0xB0}),
    /*  61 */ Plain({0xB8}),
    /*  62 */ Plain({0xA1}),
    /*  63 */ Plain({0xC3}),
    /*  64 */ Unlocking({0xBD}, 16, 16, 3),
    /*  65 */ Unlocking({0xAB}, 0, 30, 5),
    /*  66 */ Plain({0x98}),
    /*  67 */ Plain({0x9D}),
    /*  68 */ Plain({0x9E}),
    /*  69 */ Plain({0x9F}),
    /*  70 */ Plain({0xA0}),
    /*  71 */ Plain({0xA1}),
    /*  72 */ Plain({0xA4}),
    /*  73 */ Plain({0x9A}),
    /*  74 */ Plain({0xA5}),
    /*  75 */ Plain({0xA3}),
    /*  76 */ Plain({0xC5, 0xC4, 0xA2}),
    /*  77 */ Plain({0x97}),
    /*  78 */ Plain({0x99}),
    /*  79 */ Plain({0x9A}),
    /*  80 */ Plain({0xA1}),
    /*  81 */ Plain({0xA2}),
    /*  82 */ Plain({0xA3}),
    /*  83 */ Plain({0xA4}),
    /*  84 */ Plain({0xA5}),
    /*  85 */ Plain({0xA7}),
    /*  86 */ Unlocking({0x9E}, 0, 30, 1),
    /*  87 */ Plain({0xA6}),
    /*  88 */ Plain({0x97}),
    /*  89 */ Plain({0x99}),
    /*  90 */ Plain({0x9A}),
    /*  91 */ Plain({0x9B}),
    /*  92 */ Plain({0x9C}),
    /*  93 */ Plain({0xAD}),
    /*  94 */ Plain({0xAE}),
    /*  95 */ Plain({0xB0}),
    /*  96 */ Plain({0xAF}),
    /*  97 */ Plain({0xAC}),
    /*  98 */ Plain({0x97}),
    /*  99 */ Plain({0x9F}),
    /* 100 */ Plain({0xA3}),
    /* 101 */ Plain({0xA5}),
    /* 102 */ Plain({0x9D}),
    /* 103 */ Plain({0xA4}),
    /* 104 */ Plain({0xA0}),
    /* 105 */ Plain({0x9E}),
    /* 106 */ Plain({0x98}),
    /* 107 */ Plain({0x99}),
    /* 108 */ Plain({0x9A}),
    /* 109 */ Plain({0xA4}),
    /* 110 */ Plain({0xA5}),
    /* 111 */ Plain({0x9F}),
    /* 112 */ Plain({0x97}),
    /* 113 */ Plain({0x98}),
    /* 114 */ Plain({0x9D}),
    /* 115 */ Empty(),
    /* 116 */ Empty(),
    /* 117 */ Plain({0x99, 0x98}),
    /* 118 */ Plain({0x9D, 0x9C}),
    /* 119 */ Plain({0xB1}),
    /* 120 */ Plain({0xB0}),
    /* 121 */ Plain({0xB3, 0xB2}),
    /* 122 */ Plain({0xAD}),
    /* 123 */ Plain({0xAE}),
    /* 124 */ Plain({0xB0, 0xAF}),
    /* 125 */ Plain({0xC5, 0xC4}),
    /* 126 */ Plain({0xC9, 0xC8, 0xC7, 0xC6}),
    /* 127 */ Plain({0xAF, 0xAE}),
    /* 128 */ Plain({0xA9, 0xA8}),
    /* 129 */ Plain({0xB2, 0xB1}),
    /* 130 */ Cancelling({0xA9, 0xA8, 0xA7, 0xA6}, 7),
    /* 131 */ Plain({0xA7}),
    /* 132 */ Plain({0xA6}),
    /* 133 */ Plain({0xA4, 0xA3}),
    /* 134 */ Plain({0xA7, 0xA6}),
    /* 135 */ Plain({0xA9}),
    /* 136 */ Plain({0xAA}),
    /* 137 */ Plain({0xAC}),
    /* 138 */ Plain({0xAD}),
    /* 139 */ Plain({0xB5, 0xB4}),
    /* 140 */ Plain({0xB7, 0xB6}),
    /* 141 */ Plain({0xB9, 0xB8}),
    /* 142 */ Plain({0xBA}),
    /* 143 */ Plain({0xBC, 0xBB}),
    /* 144 */ Plain({0xBD}),
    /* 145 */ Plain({0xB2, 0xB1}),
    /* 146 */ Plain({0xB4}),
    /* 147 */ Plain({0xB6, 0xB5}),
    /* 148 */ Plain({0xB7}),
    /* 149 */ Plain({0xB8}),
    /* 150 */ Plain({0xB9}),
    /* 151 */ Plain({0xCB, 0xCA, 0xBD}),
    /* 152 */ Plain({0xCD, 0xCC}),
    /* 153 */ Plain({0xCF, 0xCE}),
    /* 154 */ Plain({0xD0}),
    /* 155 */ Plain({0xD1}),
    /* 156 */ Plain({0xD2}),
    /* 157 */ Plain({0xB8}),
    /* 158 */ Cancelling({0xC3, 0xC2}, 12),
    /* 159 */ Plain({0xC7, 0xC6}),
    /* 160 */ Plain({0xC8}),
    /* 161 */ Plain({0xC9}),
    /* 162 */ Plain({0xCA}),
    /* 163 */ Plain({0xBE}),
    /* 164 */ Plain({0xBA}),
    /* 165 */ Plain({0xBC, 0xBB}),
    /* 166 */ Plain({0xBD}),
    /* 167 */ Plain({0xCB}),
    /* 168 */ Plain({0xCC}),
    /* 169 */ Plain({0xAA}),
    /* 170 */ Plain({0xAB}),
    /* 171 */ Plain({0xAD, 0xAC}),
    /* 172 */ Plain({0xAE}),
    /* 173 */ Plain({0xAF}),
    /* 174 */ Plain({0xB4, 0xB3}),
    /* 175 */ Plain({0xB6, 0xB5}),
    /* 176 */ Plain({0xB8, 0xB7}),
    /* 177 */ Plain({0xAB, 0xAA}),
    /* 178 */ Plain({0xAD, 0xAC}),
    /* 179 */ Plain({0xA2}),
    /* 180 */ Plain({0xA3}),
    /* 181 */ Plain({0xAE}),
    /* 182 */ Plain({0xBA}),
    /* 183 */ Plain({0xB0}),
    /* 184 */ Plain({0xAB}),
    /* 185 */ Plain({0xC0}),
    /* 186 */ Plain({0xB0}),
    /* 187 */ Plain({0xB1}),
};
// clang-format on
