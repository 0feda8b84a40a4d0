#pragma once

// Where the toolbar picture draws the buttons that the task window lays its hot spots over; the
// picture's tool and the window both read them from here so that the two never drift apart.
namespace ToolbarButtons {

inline constexpr int kTop = 28;
inline constexpr int kSize = 22;

inline constexpr int kAutoSum = 248;
inline constexpr int kBold = 520;
inline constexpr int kItalic = 544;
inline constexpr int kUnderline = 566;
inline constexpr int kCurrency = 693;
inline constexpr int kPercent = 715;

// The picture's size; the window shows it unscaled at the top left.
inline constexpr int kPictureWidth = 903;
inline constexpr int kPictureHeight = 68;

} // namespace ToolbarButtons
