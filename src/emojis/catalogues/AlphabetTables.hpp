#pragma once
// The texts behind the flag lists and the alphabets, built once on first use.

#include <map>
#include <string>
#include <vector>

namespace emojis::detail {

const std::vector<std::string>& flagsCountryStrings();
const std::vector<std::string>& flagsMoreStrings();
const std::map<std::string, std::string>& bestAlphabet();
const std::map<std::string, std::string>& germanAlphabet();
const std::map<std::string, std::string>& animalAlphabet();
const std::map<std::string, std::string>& foodAlphabet();
const std::map<std::string, std::string>& flagAlphabet();
const std::map<std::string, std::string>& visualAlphabet();
const std::map<std::string, std::string>& emojiAlphabet_de();
const std::map<std::string, std::string>& emojiAlphabet_en();

} // namespace emojis::detail
