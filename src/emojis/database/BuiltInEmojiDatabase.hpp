#pragma once
// The built-in emoji database: conversions between the stored message rows and EmojiInfo3,
// and the decoding of EmojiData::base64EmojiProtoBuff.

#include "emoji_data/QuibEmojiInfo3.pb.h"
#include "emojis/database/EmojiInfo3.hpp"
#include "emojis/database/SkinTone.hpp"

#include <optional>
#include <string_view>
#include <vector>

namespace emojis {

// Row to record (QuibEmojiInfo3.emojiInfo). A status other than 0 and 1 or a tone that is not
// one of the six stops the program: the built-in data holds none.
EmojiInfo3 emojiInfo(const QuibEmojiInfo3& row);
// Record to row; a sort index outside 32 bits stops the program.
QuibEmojiInfo3 makeQuibEmojiInfo3(const EmojiInfo3& emojiInfo);
QuibEmojiInfos3Array makeQuibEmojiInfos3Array(const std::vector<EmojiInfo3>& emojiInfos);

SkinTone toSkinTone(QuibSkinTone tone);
QuibSkinTone fromSkinTone(SkinTone skinTone);
// The seven named values in number order.
const std::vector<QuibSkinTone>& quibSkinToneAllCases();

// base64 text (characters outside the alphabet skipped) to the rows; nothing when the text
// does not decode or the bytes do not parse.
std::optional<QuibEmojiInfos3Array> decodeQuibEmojiInfos3Array(std::string_view base64Text);
std::optional<std::vector<EmojiInfo3>> decodeEmojiInfos(std::string_view base64Text);
// The rows of EmojiData::base64EmojiProtoBuff, in stored order; a failure stops the program.
std::vector<EmojiInfo3> builtInEmojiInfos();

} // namespace emojis
