// The presenter's arithmetic without a scene: the progress of an event of any duration, the kinds
// that need a camera with targets, and the tour views' tables (reward, area texts, the route
// walk's end, the progress texts, the show envelope).

#include "Game/Presentation/EventPresenter.h"

#include <gtest/gtest.h>

#include <cmath>

TEST(EventPresenterTest, ProgressOfADurationOfZeroIsZeroUntilTimePassesThenInfinite)
{
    EXPECT_FLOAT_EQ(EventPresenter::progressOf(1.0f, 4.0f), 0.25f);
    EXPECT_EQ(EventPresenter::progressOf(0.0f, 0.0f), 0.0f);
    EXPECT_TRUE(std::isinf(EventPresenter::progressOf(0.001f, 0.0f)));
    EXPECT_TRUE(std::isinf(EventPresenter::progressOf(0.5f, -2.0f)));
    EXPECT_FALSE(std::isnan(EventPresenter::progressOf(0.0f, -2.0f)));
}

TEST(EventPresenterTest, OnlyTheCameraFilmsNeedACameraWithTargets)
{
    for (int kind : {5, 7, 8, 9})
        EXPECT_TRUE(EventPresenter::needsCameraTargets(kind)) << kind;
    for (int kind : {3, 11, 12, 13, 14, 15, 19, 20, 21, 22, 23})
        EXPECT_FALSE(EventPresenter::needsCameraTargets(kind)) << kind;
}

TEST(EventPresenterTest, TourTables)
{
    EXPECT_EQ(TourGridView::rewardFor(0), 1000);
    EXPECT_EQ(TourGridView::rewardFor(1), 1000);
    EXPECT_EQ(TourGridView::rewardFor(2), 2000);
    EXPECT_EQ(TourGridView::rewardFor(3), 4000);
    EXPECT_TRUE(TourGridView::cellOffset(7).positionEquals(Ogre::Vector3(-0.79f + 0.316f, 0.158f - 0.316f, 0)));

    EXPECT_EQ(TourCrystalView::textIdsFor(0), (std::vector<int32_t>{156, 157, 158, 159}));
    EXPECT_EQ(TourCrystalView::textIdsFor(4), (std::vector<int32_t>{172, 173, 174, 175}));
    EXPECT_TRUE(TourCrystalView::textIdsFor(5).empty());
    EXPECT_TRUE(TourCrystalView::textIdsFor(-1).empty());
    EXPECT_FLOAT_EQ(TourCrystalView::envelope(0.15f), 0.5f);
    EXPECT_FLOAT_EQ(TourCrystalView::envelope(0.5f), 1.0f);
    EXPECT_NEAR(TourCrystalView::envelope(0.85f), 0.5f, 1e-5f);

    // The route walk ends at the current record's mission; a record naming no mission of the
    // set (negative, or past the last) ends it at the last mission instead of never.
    EXPECT_EQ(TourMapView::walkTarget(2, 4), 2);
    EXPECT_EQ(TourMapView::walkTarget(-1, 4), 4);
    EXPECT_EQ(TourMapView::walkTarget(9, 4), 4);

    EXPECT_EQ(TourGlobeView::textIdFor(1, 3, 1), 145); // the very first level, whatever the area
    EXPECT_EQ(TourGlobeView::textIdFor(5, 2, 1), 146);
    EXPECT_EQ(TourGlobeView::textIdFor(5, 4, 1), 148);
    EXPECT_EQ(TourGlobeView::textIdFor(5, 1, 1), -1);
    EXPECT_EQ(TourGlobeView::textIdFor(5, 3, 2), -1);
}
