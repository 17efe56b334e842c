// Every section and key of PM.ini, named once: each reader and writer of the file takes its names here.
#pragma once

#include <array>
#include <string_view>

namespace perimo::pmIni {

// The target colour and its tolerances, stored by この色！ (colour only) and 適用 (all six).
inline constexpr std::string_view kColourSection = "RGB";
inline constexpr std::string_view kRed = "Red";
inline constexpr std::string_view kRedRange = "Red_Range";
inline constexpr std::string_view kGreen = "Green";
inline constexpr std::string_view kGreenRange = "Green_Range";
inline constexpr std::string_view kBlue = "Blue";
inline constexpr std::string_view kBlueRange = "Blue_Range";
// In the order the scan reads them and 適用 stores them.
inline constexpr std::array<std::string_view, 6> kTargetKeys
    = { kRed, kRedRange, kGreen, kGreenRange, kBlue, kBlueRange };
// The three a picked colour sets, in the order この色！ stores them.
inline constexpr std::array<std::string_view, 3> kColourKeys = { kRed, kGreen, kBlue };

// The extent range of 座標変換, as typed into its boxes.
inline constexpr std::string_view kExtentSection = "XY";
inline constexpr std::array<std::string_view, 4> kExtentKeys = { "X_MIN", "X_MAX", "Y_MIN", "Y_MAX" };

// The reference points of 基準点で変換: the size of the picture they belong to, each point as
// "column,row" with its value as typed, and the log choice of each axis; in the order they are written.
inline constexpr std::string_view kAxesSection = "AXES";
inline constexpr std::array<std::string_view, 12> kAxesKeys = { "WIDTH", "HEIGHT", "X1", "X1_VALUE", "X2",
    "X2_VALUE", "Y1", "Y1_VALUE", "Y2", "Y2_VALUE", "X_LOG", "Y_LOG" };

// The language chosen under ツール(&T): "en" or "ja"; unset until the user chooses.
inline constexpr std::string_view kLanguageSection = "LANGUAGE";
inline constexpr std::string_view kLanguageKey = "Language";
inline constexpr std::string_view kEnglish = "en";
inline constexpr std::string_view kJapanese = "ja";

} // namespace perimo::pmIni
