// Whether the bytes of a summary table are the tool's own text: CP932 characters in lines ended
// by CR LF (or LF), without control characters. The reader takes a value from a table only once
// this holds: bytes of another encoding or lines cut elsewhere would be read as other values, or
// as no lines at all, and written back so.
//
// Another encoding is named only on evidence that holds: a mark (BOM) or escape sequences of its
// own, the NUL bytes of UTF-16's ASCII, the known values of the AppType and FontName lines read
// right in it and wrong in CP932, or far fewer bytes that form no character in it than in CP932.
// A CP932 table whose bytes happen to be valid UTF-8 or EUC-JP too stays CP932.
#pragma once

#include <string_view>

#include "platform/text/text.h"

namespace qx::analysis {

// The kinds of application a table's AppType names.
inline constexpr text::ustring_view kAppTypes[] = {u"ﾃﾞｰﾀｴﾝﾄﾘ", u"ﾃﾞｰﾀｴﾝﾄﾘ更新", u"ﾃﾞｰﾀ照会",
                                                   u"ﾃﾞｰﾀ更新"};

// The bytes a table ends with: a DOS editor's end-of-file mark (^Z) and what follows it, when
// only line ends and more marks do, are no part of the table.
std::string_view WithoutEndOfFileMark(std::string_view bytes);

// The encoding the bytes are written in when it is not CP932 ("UTF-8", "UTF-16 (BOM なし)",
// "EUC-JP", "ISO-2022-JP" ...); "" for CP932 and for bytes no encoding can be told of.
text::ustring ForeignEncoding(std::string_view bytes);

// Why the bytes, once no other encoding was told, are not lines a statement could be: a NUL or
// another control character (its line named), lines ended by CR alone or by LF CR; "" when they
// are.
text::ustring LineFormFault(std::string_view bytes);

}  // namespace qx::analysis
