#pragma once

// The Debian fonts the content compiler renders its text and font sheets from
// (fonts-dejavu-core and fonts-nanum).
inline constexpr char kSansBoldFont[] = "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf";
inline constexpr char kMonoBoldFont[] = "/usr/share/fonts/truetype/dejavu/DejaVuSansMono-Bold.ttf";
inline constexpr char kHangulBoldFont[] = "/usr/share/fonts/truetype/nanum/NanumGothicBold.ttf";
