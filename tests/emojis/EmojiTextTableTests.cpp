#include "emojis/database/EmojiInfo3.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using emojis::Emoji;
using emojis::EmojiInfo3;

EmojiInfo3 record(std::vector<std::uint32_t> values, std::int64_t sortIndex, std::string name) {
    return EmojiInfo3(Emoji(std::move(values)), EmojiInfo3::Status::fullyQualified, std::move(name),
                      sortIndex, {}, "G", "s");
}

TEST(EmojiTextTable, OneRowPerRecordInSequenceOrder) {
    const std::vector<EmojiInfo3> rows = {record({0x1F600}, 1, "grinning face"),
                                          record({0x1F1E9, 0x1F1EA}, 0, "flag: Germany")};
    const auto table = emojis::makeTextTable(rows);
    const std::string title = "Name" + std::string(26, ' ');
    ASSERT_EQ(table->columns().size(), 2u);
    EXPECT_EQ(table->columns()[0].header, title);
    EXPECT_EQ(table->columns()[0].align, tz::FeskTable::ColumnAlignment::right);
    EXPECT_EQ(table->columns()[1], tz::FeskTable::Column("Emoji"));
    EXPECT_EQ(table->header, "EmojiInfos without JoyPixels assets");
    EXPECT_EQ(table->footer, std::nullopt);

    const std::string rule = "+" + std::string(50, '-') + "+";
    const std::vector<std::string> expected = {
        rule,
        "| EmojiInfos without JoyPixels assets" + std::string(13, ' ') + " |",
        rule,
        "| " + title + " | Emoji" + std::string(10, ' ') + " |",
        "|" + std::string(32, '-') + "+" + std::string(17, '-') + "|",
        "| " + std::string(17, ' ') + "grinning face | \U0001F600 [1F600]" + std::string(6, ' ') +
            " |",
        "| " + std::string(17, ' ') + "flag: Germany | \U0001F1E9\U0001F1EA [1F1E9 1F1EA] |",
        rule + "2",
    };
    EXPECT_EQ(table->render_lines(), expected);

    EXPECT_TRUE(emojis::makeTextTable(std::vector<EmojiInfo3>{})->isEmpty());
}

} // namespace
