#pragma once
// Where the main window's table keeps a rental: one row of five columns, from the first rental
// row on; above it the titles and the spacer row, which the sort uses and leaves empty.

constexpr int kStartCol = 0;     // date-time text of the rental's start
constexpr int kDurationCol = 1;  // number text, hours
constexpr int kPriceCol = 2;     // number text, the price of an hour
constexpr int kTypeCol = 3;      // equipment type, empty when none was chosen
constexpr int kNameCol = 4;      // renter's full name
constexpr int kRentalCols = 5;

constexpr int kTitleRow = 0;
constexpr int kSpacerRow = 1;
constexpr int kFirstRentalRow = 2;
