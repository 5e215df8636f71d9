#include "trains/long_train_pictures.hpp"

#include <gtest/gtest.h>

#include <array>
#include <cstddef>
#include <string_view>

namespace {

constexpr std::size_t ROD_LENGTH = 19;

struct RodPlace {
    std::size_t row;
    std::size_t col;
};

// Where the coupling rod lies in each engine picture. Shown 5, 4, 3, 2, 1, 0
// the crank pins go from the bottom up the rear side, over the top and down
// the front: the wheels turn leftwards, the way the train runs.
constexpr std::array<RodPlace, 6> ROD_PLACES{{{9, 12}, {8, 11}, {7, 12}, {7, 13}, {8, 14}, {9, 13}}};

bool under_rod(std::size_t picture, std::size_t row, std::size_t col)
{
    const RodPlace& rod = ROD_PLACES[picture];
    return row == rod.row && col >= rod.col && col < rod.col + ROD_LENGTH;
}

bool blank(std::string_view text)
{
    return text.find_first_not_of(' ') == std::string_view::npos;
}

TEST(EnginePictures, RodWhereTableSays)
{
    for (std::size_t p = 0; p < ENGINE_PICTURES.size(); ++p) {
        SCOPED_TRACE(testing::Message() << "engine picture " << p);
        const RodPlace& rod = ROD_PLACES[p];
        const std::string_view row = ENGINE_PICTURES[p][rod.row];
        // Four crank pins, one per driving wheel, joined by the rod.
        EXPECT_EQ(row.substr(rod.col, ROD_LENGTH), "o=====o=====o=====o");
        EXPECT_NE(row[rod.col - 1], '=');
        EXPECT_NE(row[rod.col + ROD_LENGTH], '=');
        // No rod left over in the other rows of the running gear.
        for (std::size_t r = 7; r <= 9; ++r) {
            if (r != rod.row) {
                EXPECT_EQ(ENGINE_PICTURES[p][r].substr(10, 24).find('='), std::string_view::npos) << "row " << r;
            }
        }
    }
}

// The rod covers the wheels only where it lies: everything else, the wheels
// included, is the same in all six pictures.
TEST(EnginePictures, DifferOnlyUnderTheRod)
{
    for (std::size_t p = 1; p < ENGINE_PICTURES.size(); ++p) {
        for (std::size_t q = 0; q < p; ++q) {
            for (std::size_t r = 0; r < 11; ++r) {
                for (std::size_t c = 0; c < 54; ++c) {
                    if (under_rod(p, r, c) || under_rod(q, r, c))
                        continue;
                    EXPECT_EQ(ENGINE_PICTURES[p][r][c], ENGINE_PICTURES[q][r][c])
                        << "pictures " << p << " and " << q << " at row " << r << ", column " << c;
                }
            }
        }
    }
}

TEST(EnginePictures, ChimneyTopInFront)
{
    // The smoke rises from just above row 0 over columns 5-7.
    const std::string_view top = ENGINE_PICTURES[0][0];
    EXPECT_TRUE(blank(top.substr(0, 6)));
    EXPECT_EQ(top.substr(6, 4).find(' '), std::string_view::npos);
    EXPECT_EQ(top[10], ' ');
}

// A window is an opening of blanks, rows 2-3, with a frame character on both
// sides and a lintel above and a sill below, so that a passenger drawn into it
// shows framed, and an empty window shows as one.
TEST(EnginePictures, CabWindowsFramed)
{
    const LongTrainPicture& engine = ENGINE_PICTURES[0];
    for (std::size_t first : {std::size_t{43}, std::size_t{47}}) {
        SCOPED_TRACE(testing::Message() << "window at column " << first);
        for (std::size_t r = 2; r <= 3; ++r) {
            EXPECT_TRUE(blank(engine[r].substr(first, 3))) << "row " << r;
            EXPECT_NE(engine[r][first - 1], ' ') << "row " << r;
            EXPECT_NE(engine[r][first + 3], ' ') << "row " << r;
        }
        EXPECT_EQ(engine[1].substr(first, 3).find(' '), std::string_view::npos);
        EXPECT_EQ(engine[4].substr(first, 3).find(' '), std::string_view::npos);
    }
}

TEST(EnginePictures, LeadingWheelApart)
{
    for (std::size_t r = 8; r <= 9; ++r) {
        const std::string_view row = ENGINE_PICTURES[0][r];
        EXPECT_EQ(row.substr(2, 3).find(' '), std::string_view::npos) << "row " << r;
        EXPECT_TRUE(blank(row.substr(5, 5))) << "row " << r;
    }
}

TEST(TenderPicture, IsLowerThanTheEngine)
{
    EXPECT_TRUE(blank(TENDER_PICTURE[0]));
    EXPECT_TRUE(blank(TENDER_PICTURE[1]));
    EXPECT_FALSE(blank(TENDER_PICTURE[2]));
}

// A car number of one or two digits must not run into the picture.
TEST(CarPictures, NumberPlaceStandsFree)
{
    for (const LongTrainPicture* car : {&CAR_PICTURE, &TAIL_CAR_PICTURE}) {
        EXPECT_EQ((*car)[3][7], ' ');
        EXPECT_EQ((*car)[3][10], ' ');
    }
}

// The pieces are joined without gaps, and every coupling is a pair of
// buffers (or drawbars) on row 8: where two pieces meet, the rear piece's last
// column and the next piece's first column close up there.
TEST(Couplings, PiecesMeetOnTheBufferRow)
{
    struct Joint {
        const char* name;
        std::string_view rear_end;   // row 8 of the piece in front
        std::string_view front_end;  // row 8 of the piece behind it
    };
    // The long train shows engine columns 0-52; in the return train the
    // tender covers the blank column 53.
    const std::string_view engine = ENGINE_PICTURES[0][8].substr(0, 53);
    const Joint joints[] = {
        {"engine, tender", engine, TENDER_PICTURE[8]},
        {"tender, engine", TENDER_PICTURE[8], engine},
        {"tender, car", TENDER_PICTURE[8], CAR_PICTURE[8]},
        {"car, car", CAR_PICTURE[8], CAR_PICTURE[8]},
        {"car, tail car", CAR_PICTURE[8], TAIL_CAR_PICTURE[8]},
    };
    for (const Joint& joint : joints) {
        EXPECT_EQ(joint.rear_end.back(), '=') << joint.name;
        EXPECT_EQ(joint.front_end.front(), '=') << joint.name;
    }
}

// The return train draws every picture mirrored, swapping only () [] and /\.
// Every other character must look the same both ways round, so letters (but o
// and O) and <> {} have no place in the pictures.
TEST(AllPictures, UseOnlyMirrorChars)
{
    constexpr std::string_view MIRROR_SAFE = " ()[]/\\|-_=+.:'oO";
    std::array<const LongTrainPicture*, 9> pictures{&TENDER_PICTURE, &CAR_PICTURE, &TAIL_CAR_PICTURE};
    for (std::size_t p = 0; p < ENGINE_PICTURES.size(); ++p)
        pictures[3 + p] = &ENGINE_PICTURES[p];
    for (const LongTrainPicture* picture : pictures) {
        for (std::string_view row : *picture)
            EXPECT_EQ(row.find_first_not_of(MIRROR_SAFE), std::string_view::npos) << row;
    }
}

} // namespace
