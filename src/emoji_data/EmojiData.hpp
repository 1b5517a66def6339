#pragma once
// The built-in emoji database: the base64 text, in lines of 150 characters joined by line feeds,
// of one serialized QuibEmojiInfos3Array (emoji_data/QuibEmojiInfo3.pb.h). Generated from
// Unicode's emoji-test.txt by tools/gen_emoji_data.py.

#include <string_view>

namespace EmojiData {

extern const std::string_view base64EmojiProtoBuff;

} // namespace EmojiData
