// Readings as the input method gives them: kana typed before conversion, turned into the
// half-width katakana that reading fields store.
#pragma once

#include "platform/text/text.h"

namespace qx::text {

// Whether `s` is a reading: not empty and only hiragana, full-width katakana, the prolonged sound
// mark and the voicing marks, in either width.
bool is_kana(ustring_view s);

// Hiragana and full-width katakana as half-width katakana, a voiced or semi-voiced kana as its
// base followed by its own mark ("ガ" -> "ｶﾞ"); the prolonged sound mark and the Japanese
// punctuation likewise. Every other character is kept.
ustring to_half_width_kana(ustring_view s);

// Whether `s` is what was typed before a conversion, so that it can stand as a reading: not empty,
// and kana, digits, Latin letters, blanks and punctuation only, in either width (no kanji).
bool is_typed_reading(ustring_view s);

// `s` as a reading field holds it: kana as half-width katakana (to_half_width_kana), full-width
// digits, Latin letters, symbols and the ideographic blank as their single-byte characters.
ustring to_reading(ustring_view s);

}  // namespace qx::text
