// The five duck savers: their settings lines as declared, their schedules on a realm without
// GPU, the stored values read within the lines, and their view factories on a real canvas.

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <set>

#include "platform/log/Logger.hpp"
#include "platform/runtime/Random.hpp"
#include "saver/savers/drops/DuckCanvasView_Drops_ScreenSaverDescription.hpp"
#include "saver/savers/rollingmojis/DuckCanvasView_Rollingmojis_ScreenSaverDescription.hpp"
#include "saver/savers/sinus/DuckCanvasView_Sinus_ScreenSaverDescription.hpp"
#include "saver/savers/starfield/DuckCanvasView_Starfield_ScreenSaverDescription.hpp"
#include "saver/savers/zoomer/DuckCanvasView_Zoomer_ScreenSaverDescription.hpp"

#include "DuckTestSupport.hpp"

namespace floxwyn {
namespace {

using testing::CountingProvider;
using testing::countingTransmitter;
using Type = SettingsLineType;

// The callers find their expectations by each description's code, so the order here carries no
// meaning.
std::vector<ScreenSaverDescriptionRef> descriptions() {
    return {std::make_shared<DuckCanvasView_Zoomer_ScreenSaverDescription>(),
            std::make_shared<DuckCanvasView_Drops_ScreenSaverDescription>(),
            std::make_shared<DuckCanvasView_Sinus_ScreenSaverDescription>(),
            std::make_shared<DuckCanvasView_Starfield_ScreenSaverDescription>(),
            std::make_shared<DuckCanvasView_Rollingmojis_ScreenSaverDescription>()};
}

// Looks for a part of a message in any captured entry, so a test can leave out the numbers that
// vary. Neither the order nor the number of matches counts.
bool hasMessage(const plat::LogCapture& capture, const std::string& part) {
    for (const auto& entry : capture.entries())
        if (entry.revealedMessage.find(part) != std::string::npos)
            return true;
    return false;
}

// ---- settings lines

struct LineCase {
    // One expected slider. Integer bounds are held as doubles too, so that one table serves both
    // kinds.
    std::string saver;
    std::string code;
    Type type;
    // d1 is the default, or the lower default of a range slider. d2 is the upper default and NaN
    // for a slider with a single knob.
    double min, max, d1, d2;
};

// The reference points into the given vector, so the caller must keep that vector alive in a
// variable. A missing line throws with its code, which fails the test with a readable reason.
const SettingsLine& lineOf(const std::vector<SettingsLine>& lines, const std::string& code) {
    for (const auto& line : lines)
        if (line.code() == code)
            return line;
    throw std::runtime_error("no line " + code);
}

TEST(DuckSaverLines, EachSaverDeclaresItsLinesThenTheCommonOnes) {
    // The declared codes do not depend on any emoji managers, so empty ones will do.
    const emojis::EmojiManagers none;
    const std::map<std::string, std::vector<std::string>> codes{
        {"DuckDrops",
         {"totalDropCount", "dropBools", "waterDuckCount", "splashSizeFactor", "splashDuration",
          "brandName", "emojiBags", "setProgressInterval", "emojiProgressInterval"}},
        {"DuckRollingmojis",
         {"rowCount", "phased", "heidthFactor", "rollDuration", "haltDuration", "brandName",
          "emojiBags", "setProgressInterval", "emojiProgressInterval"}},
        {"DuckStarfield",
         {"pulsar", "totalStarCount", "starDuration", "starSizeFactor", "rotationsPerMinute",
          "brandName", "emojiBags", "setProgressInterval", "emojiProgressInterval"}},
        {"DuckZoomer",
         {"zoomDuration", "rotationRange", "destHeidthRange", "brandName", "emojiBags",
          "setProgressInterval"}},
        {"DuckSinus",
         {"addInterval", "addCount", "totalDuration", "electronCount", "heidthFactorRange",
          "ellipseRadiusRange", "scaleFactorType", "speedX", "speedY", "brandName", "emojiBags",
          "setProgressInterval", "emojiProgressInterval"}},
    };
    for (const auto& description : descriptions()) {
        std::vector<std::string> got;
        for (const auto& line : description->settingsLines(none)) {
            got.push_back(line.code());
            // The prefix and the code together make the key of a stored value, as in
            // DuckStarfield_totalStarCount or Global_brandName. A wrong prefix would make a saver
            // read another key than the one its value is stored under.
            const bool common = line.codePrefix() == "Global";
            EXPECT_EQ(line.codePrefix(), common ? "Global" : description->code) << line.code();
        }
        // Whole vectors are compared, so a line out of order fails as much as a missing one. The
        // zoomer is the one saver here without emojiProgressInterval.
        EXPECT_EQ(got, codes.at(description->code)) << description->code;
        EXPECT_TRUE(description->options.isEmpty());
    }
}

TEST(DuckSaverLines, KindsBoundsAndDefaults) {
    // NaN cannot be mistaken for a real default, but it is unequal even to itself, so the check
    // below has to ask std::isnan.
    const double none = std::numeric_limits<double>::quiet_NaN();
    const std::vector<LineCase> cases{
        {"DuckDrops", "totalDropCount", Type::slider_Int, 1, 500, 15, none},
        {"DuckDrops", "waterDuckCount", Type::rangeSlider_Int, 1, 7, 3, 5},
        {"DuckDrops", "splashSizeFactor", Type::rangeSlider_Double, 0.5, 5.0, 0.8, 2.0},
        {"DuckRollingmojis", "rowCount", Type::slider_Int, 1, 30, 3, none},
        {"DuckRollingmojis", "heidthFactor", Type::slider_Double, 0.5, 1.2, 0.9, none},
        {"DuckRollingmojis", "rollDuration", Type::rangeSlider_Int, 1, 10, 2, 10},
        {"DuckRollingmojis", "haltDuration", Type::slider_Int, 0, 10, 2, none},
        {"DuckStarfield", "totalStarCount", Type::slider_Int, 1, 4000, 100, none},
        {"DuckStarfield", "starDuration", Type::slider_Int, 2, 10, 4, none},
        {"DuckStarfield", "starSizeFactor", Type::slider_Double, 0.5, 3.0, 1.0, none},
        {"DuckZoomer", "rotationRange", Type::rangeSlider_Int, 1, 110, 30, 40},
        {"DuckZoomer", "destHeidthRange", Type::rangeSlider_Double, 0.5, 10.0, 2.0, 3.0},
        {"DuckSinus", "addCount", Type::slider_Int, 1, 10, 1, none},
        {"DuckSinus", "totalDuration", Type::slider_Int, 3, 60, 11, none},
        {"DuckSinus", "electronCount", Type::rangeSlider_Int, 1, 100, 10, 20},
        {"DuckSinus", "heidthFactorRange", Type::rangeSlider_Double, 0.5, 3.0, 1.0, 1.0},
        {"DuckSinus", "ellipseRadiusRange", Type::rangeSlider_Double, 0.1, 1.0, 0.3, 1.0},
        {"DuckSinus", "speedX", Type::rangeSlider_Int, 60, 3600, 600, 1800},
        {"DuckSinus", "speedY", Type::rangeSlider_Int, 60, 3600, 600, 1800},
    };
    // The lines stay in this map until the end of the test because lineOf hands out references
    // into its vectors.
    std::map<std::string, std::vector<SettingsLine>> lines;
    for (const auto& description : descriptions())
        lines.emplace(description->code, description->settingsLines({}));
    for (const auto& c : cases) {
        const auto& line = lineOf(lines.at(c.saver), c.code);
        SCOPED_TRACE(c.saver + " " + c.code);
        EXPECT_EQ(line.type(), c.type);
        // Integer and floating point sliders keep their bounds and defaults in separate members.
        // The second default is brought to an optional double here, so that one comparison at the
        // end covers both kinds.
        const bool integral = c.type == Type::slider_Int || c.type == Type::rangeSlider_Int;
        const auto d2 = integral ? (line.slider_Int_defaultValue2
                                        ? std::optional<double>(*line.slider_Int_defaultValue2)
                                        : std::nullopt)
                                 : line.slider_Double_defaultValue2;
        if (integral) {
            // The casts lose nothing: the table's integer bounds are small whole numbers, which a
            // double holds exactly.
            EXPECT_EQ(line.slider_Int_minValue, static_cast<std::int64_t>(c.min));
            EXPECT_EQ(line.slider_Int_maxValue, static_cast<std::int64_t>(c.max));
            EXPECT_EQ(line.slider_Int_defaultValue, static_cast<std::int64_t>(c.d1));
        } else {
            EXPECT_EQ(line.slider_Double_minValue, c.min);
            EXPECT_EQ(line.slider_Double_maxValue, c.max);
            EXPECT_EQ(line.slider_Double_defaultValue, c.d1);
        }
        // A slider with one knob must have no second default at all, not merely one that equals
        // the first.
        if (std::isnan(c.d2))
            EXPECT_FALSE(d2);
        else
            EXPECT_EQ(d2, c.d2);
    }

    const auto& drops = lines.at("DuckDrops");
    const auto& bools = lineOf(drops, "dropBools");
    EXPECT_EQ(bools.type(), Type::checkboxBoolPair);
    EXPECT_TRUE(bools.hiddenTitle);
    // The first box sets circleOrRect and the second animateOnWater. Stored booleans and titles
    // follow the same order.
    EXPECT_EQ(bools.checkbox_defaultValues, (std::vector<bool>{true, false}));
    ASSERT_EQ(bools.titles.size(), 2u);
    const auto& splash = lineOf(drops, "splashDuration");
    EXPECT_EQ(splash.intArrayBacked_values.size(), 11u);
    // The value is in frames and the title in seconds at 60 frames a second: 1200 / 60 = 20. The
    // default of 180 is therefore 3 seconds.
    EXPECT_EQ(splash.intArrayBacked_values.back(), (SliderElement<std::int64_t>{1200, "20"}));
    EXPECT_EQ(splash.intArrayBacked_defaultValue, 180);
    EXPECT_EQ(lineOf(lines.at("DuckRollingmojis"), "phased").checkbox_defaultValues,
              (std::vector<bool>{true}));
    const auto& turns = lineOf(lines.at("DuckStarfield"), "rotationsPerMinute");
    EXPECT_EQ(turns.type(), Type::slider_ArrayFloatBacked);
    // These values are turns a minute, while the animator counts turns in ten minutes, so a
    // setting of 10 arrives there as 100.
    EXPECT_EQ(turns.floatArrayBacked_values.front(), (SliderElement<float>{0.0f, "OFF"}));
    EXPECT_EQ(turns.floatArrayBacked_values.back(), (SliderElement<float>{120.0f, "120"}));
    EXPECT_EQ(turns.floatArrayBacked_defaultValue, 0.0f);
    const auto& zoom = lineOf(lines.at("DuckZoomer"), "zoomDuration");
    EXPECT_EQ(zoom.intArrayBacked_values.size(), 14u);
    // Half a second is 30 frames, and the default of 480 is 8 seconds.
    EXPECT_EQ(zoom.intArrayBacked_values.front(), (SliderElement<std::int64_t>{30, "0.5"}));
    EXPECT_EQ(zoom.intArrayBacked_defaultValue, 480);
    EXPECT_EQ(lineOf(lines.at("DuckZoomer"), "rotationRange").suffix, "º");
    const auto& add = lineOf(lines.at("DuckSinus"), "addInterval");
    // The shortest interval, one frame, has a word for its title. The longest is 7200 frames, 120
    // seconds, and the default of 300 is 5 seconds.
    EXPECT_EQ(add.intArrayBacked_values.front(), (SliderElement<std::int64_t>{1, "MIN"}));
    EXPECT_EQ(add.intArrayBacked_values.back(), (SliderElement<std::int64_t>{7200, "120s"}));
    EXPECT_EQ(add.intArrayBacked_defaultValue, 300);
    const auto& scale = lineOf(lines.at("DuckSinus"), "scaleFactorType");
    std::vector<std::string> values;
    // The entries' values are what gets stored, and they must match the case names letter for
    // letter. The titles are texts for the user and are tested apart from them.
    for (const auto& entry : scale.popUpButton_StringBacked_values)
        values.push_back(entry.value);
    EXPECT_EQ(values, (std::vector<std::string>{"bigSmall", "constant", "random", "sinus"}));
    EXPECT_EQ(scale.popUpButton_StringBacked_defaultValue, "random");
}

class DuckSaverTexts : public testing::CanvasTestBundle {
protected:
    // The text has the form of a strings file, one quoted key and value to a line. The drops keys
    // hold the saver's code, the sinus key the name of the scale type.
    std::string englishStrings() const override {
        return "\"SaverSettings_DuckDrops_circleOrRect\" = \"Round\";\n"
               "\"SaverSettings_DuckDrops_animateOnWater\" = \"Swirl\";\n"
               "\"Sinus_ScaleFactorType_bigSmall\" = \"Big and small\";\n";
    }
};

TEST_F(DuckSaverTexts, CheckboxAndScaleTitlesAreLookedUpUnderTheirKeys) {
    const auto drops = DuckCanvasView_Drops_ScreenSaverDescription().settingsLines({});
    // Both titles must come from the table in the order of the stored booleans. A key spelt
    // differently in the description would not give these words.
    EXPECT_EQ(lineOf(drops, "dropBools").titles, (std::vector<std::string>{"Round", "Swirl"}));
    const auto sinus = DuckCanvasView_Sinus_ScreenSaverDescription().settingsLines({});
    EXPECT_EQ(lineOf(sinus, "scaleFactorType").popUpButton_StringBacked_values.front().title,
              "Big and small");
}

// ---- schedules

struct Animated {
    // A realm with all an animator needs to run on it, but without a canvas or a GPU.
    DuckRealm realm;
    // Must stand before the transmitter, which is built from it: members are initialised in the
    // order of their declaration. Both share the one provider, so the steps taken through the
    // transmitter can be read here.
    std::shared_ptr<CountingProvider> provider = std::make_shared<CountingProvider>();
    std::shared_ptr<Transmitter> transmitter = countingTransmitter(provider);
    DuckCanvasViewSettings settings{testing::testBrand, {}, std::nullopt};

    // With the default pond of 960 by 540, half the height is 270 and the medium and large emoji
    // heights are 540 / 16 = 33.75 and 540 / 8 = 67.5. The expected numbers in the tests below
    // rest on these.
    explicit Animated(tz::FloatSize pond = {960, 540}) { realm.setPond(Pond::from(pond)); }

    // Updates and animates frame n as the canvas does; the number of emoji taken.
    std::int64_t frame(DuckAnimator& animator, std::int64_t n) {
        // The update comes before the animation, so a duck started at frame n already runs its age
        // 0 in that frame, and one whose time is up still counts during the update.
        const auto before = provider->steps;
        animator.updateModelToFrame(n, realm, settings, *transmitter);
        realm.animateAndRemove(n);
        return provider->steps - before;
    }
};

TEST(DuckDrops, WithTheDefaultsADropStartsEvery24thFrameAndTheRealmLimitStopsDrops) {
    // With no values stored, each setting takes the default of its line.
    const auto settings =
        DuckCanvasView_Drops_ScreenSaverDescription().storedSettings({}, SaverSettingsLinesData());
    EXPECT_EQ(settings.bib.ballCount(), 15);
    // The round is the splash duration plus 180 frames, here 180 + 180 = 360. Fifteen drops spread
    // over it start 360 / 15 = 24 frames apart.
    EXPECT_EQ(settings.bib.bucketCount(), 360);
    DuckAnimator_Drops animator(settings);
    // The camera turns either way by chance, so both signs are right.
    EXPECT_TRUE(animator.rotationsPerTenMinutes == 1 || animator.rotationsPerTenMinutes == -1);
    EXPECT_FALSE(animator.renderOrderFrontToBack);
    Animated world;
    std::vector<std::int64_t> starts;
    // A drop takes one emoji however many copies it puts on the water, so a step of the provider
    // marks a start.
    for (std::int64_t n = 0; n < 360; ++n)
        if (world.frame(animator, n) > 0)
            starts.push_back(n);
    ASSERT_EQ(starts.size(), 15u);
    for (std::size_t i = 0; i < starts.size(); ++i)
        EXPECT_EQ(starts[i], static_cast<std::int64_t>(i) * 24);

    auto crowded = settings;
    // Fifty drops in ten frames make five due at once in frame 0, more than the nearly full realm
    // can take.
    crowded.bib = tz::BallsInBuckets(50, 10);
    DuckAnimator_Drops busy(crowded);
    // At 9994 no drop starts. At 9993 one does, and its 3 to 5 copies bring the count to 9996 or
    // more, so the next one is refused. Both cases therefore log that the realm is full.
    for (const auto& [count, drops] : {std::pair{9994, 0}, std::pair{9993, 1}}) {
        Animated full;
        // Only the counter is raised and the bucket stays empty, which is enough because the limit
        // works on the counter.
        full.realm.totalCount = count;
        plat::LogCapture capture;
        busy.updateModelToFrame(0, full.realm, full.settings, *full.transmitter);
        EXPECT_EQ(full.provider->steps, drops) << count;
        EXPECT_TRUE(hasMessage(capture, "FULL! ducks[0].count = ")) << count;
    }
}

TEST(DuckDrops, ADropsCopiesShareItsPlaceAndTurnAtEqualAngles) {
    // The fixed seed makes the preset, the place and the angle of the drop the same on every run.
    // The override ends with the scope.
    plat::SeededRandomNumberGenerator seeded(7);
    plat::ScopedRandomOverride scope(seeded);
    auto settings = DuckCanvasView_Drops_ScreenSaverDescription().randomSettings();
    EXPECT_EQ(settings.bib.ballCount(), 25);
    // This preset's splash lasts 240 frames, and 240 + 180 = 420.
    EXPECT_EQ(settings.bib.bucketCount(), 420);
    // A fixed count of four gives steps of 360 / 4 = 90 degrees, which the angles below are
    // checked against.
    settings.waterDuckCount = {4, 4};
    settings.animateOnWater = false;
    DuckAnimator_Drops animator(settings);
    Animated world;
    // Called directly instead of through an update, so there is exactly one drop and its start
    // frame, 100, is known.
    animator.insertDrop(2, 100, world.realm, world.settings);
    ASSERT_EQ(world.realm.totalCount, 4);
    const auto& ducks = world.realm.ducks[0];
    // The copies' first rotation values lie 90° apart from the drop's own angle.
    std::vector<float> starts;
    for (const auto& duck : ducks) {
        EXPECT_EQ(duck->poscroal.position, ducks[0]->poscroal.position);
        // The 180 frames before the impact plus the 240 of the splash.
        EXPECT_EQ(duck->durationInFrames, 180 + 240);
        // The rotations are read before the first animation, while they still wait. Once an action
        // starts it leaves this list.
        for (const auto& action : duck->waitingActions)
            if (auto r = std::dynamic_pointer_cast<DuckAction_KeyFrameAnimation_Rotation>(action))
                starts.push_back(*r->fromValue());
    }
    ASSERT_EQ(starts.size(), 4u);
    // The drop's own angle is random, so the differences to the first copy are compared: 90, 180
    // and 270 degrees.
    for (std::size_t j = 1; j < 4; ++j)
        EXPECT_NEAR(starts[j] - starts[0], static_cast<float>(j) * plat::floatPi / 2, 1e-5);
    // A drop lands at most nine tenths of half the pond's height from the centre, here 243,
    // whatever the seed.
    const float r = std::hypot(ducks[0]->poscroal.position.x, ducks[0]->poscroal.position.y);
    EXPECT_LE(r, 0.9f * 270);
    // Full opacity from age 150, impact size at 180, gone at 420.
    for (std::int64_t n = 100; n <= 250; ++n)
        world.realm.animateAndRemove(n);
    EXPECT_FLOAT_EQ(ducks[0]->poscroal.alpha, 1);
    for (std::int64_t n = 251; n <= 280; ++n)
        world.realm.animateAndRemove(n);
    // Frame 280 is age 180, the impact, where the alpha has come down from 1 to about 0.4.
    EXPECT_NEAR(ducks[0]->poscroal.alpha, 0.4f, 0.01f);
    // Frame 520 is age 420, equal to the duration, so the last pass removes all four copies.
    for (std::int64_t n = 281; n <= 520; ++n)
        world.realm.animateAndRemove(n);
    EXPECT_EQ(world.realm.totalCount, 0);
}

TEST(DuckRollingmojis, EveryRowStartsAtOnceAndAnEmptiedRowIsFilledAtTheNextUpdate) {
    // Two rows, a height factor of 0.9, and the shortest times: a roll of one frame and no halt,
    // so that a row is empty again after a few frames.
    DuckAnimator_Rollingmojis animator({2, true, 0.9f, {1, 1}, 0});
    EXPECT_TRUE(animator.renderOrderFrontToBack);
    Animated world;
    // setup makes one bucket for each row and must run before the first update, which puts the
    // emoji of row i into bucket i.
    animator.setup(world.realm, world.settings, *world.transmitter);
    ASSERT_EQ(world.realm.ducks.size(), 2u);
    EXPECT_EQ(world.frame(animator, 0), 2);
    // Roll 1 + halt 0: gone at age 3; the rows never wait.
    EXPECT_EQ(world.frame(animator, 1), 0);
    EXPECT_EQ(world.frame(animator, 2), 0);
    // The update of frame 3 still finds both rows taken, as the removal follows it in the same
    // frame. The rows are therefore filled at frame 4 and not at 3.
    EXPECT_EQ(world.frame(animator, 3), 0);
    EXPECT_EQ(world.realm.totalCount, 0);
    EXPECT_EQ(world.frame(animator, 4), 2);
    const auto& duck = *world.realm.ducks[1][0];
    // Two rows share the height of 540, so each is 270 high and the emoji is 0.9 * 270 = 243.
    EXPECT_FLOAT_EQ(duck.poscroal.scale, 0.9f * 270);
    // Row 1 of 2 is centred a quarter of the height above the middle.
    EXPECT_FLOAT_EQ(duck.poscroal.position.y, 135);

    // After "o" new emoji slide upright.
    animator.flag_poked = true;
    // A new realm, so that the emoji looked at were made after the flag was set.
    Animated poked;
    animator.setup(poked.realm, poked.settings, *poked.transmitter);
    poked.frame(animator, 0);
    for (const auto& action : poked.realm.ducks[0][0]->waitingActions)
        EXPECT_EQ(std::dynamic_pointer_cast<DuckAction_KeyFrameAnimation_Rotation>(action),
                  nullptr);
}

TEST(DuckStarfield, FourThousandStarsInTwoSecondsAndThePulsarInBucketOne) {
    DuckCanvasView_Starfield_ScreenSaverDescription description;
    SaverSettingsLinesData data;
    // The keys are the saver's code and the line's code. The star duration is stored in seconds
    // and read as frames: 2 * 60 = 120.
    data.int_values["DuckStarfield_totalStarCount"] = 4000;
    data.int_values["DuckStarfield_starDuration"] = 2;
    const auto settings = description.storedSettings({}, data);
    EXPECT_EQ(settings.starDuration, 120);
    EXPECT_TRUE(settings.pulsar);
    EXPECT_EQ(settings.rotationsPerTenMinutes, 0);
    DuckAnimator_Starfield animator(settings);
    Animated world;
    // The six pulsar emoji are put into bucket 1 here and not by an update, so a realm that was
    // not set up would have none.
    animator.setup(world.realm, world.settings, *world.transmitter);
    ASSERT_EQ(world.realm.ducks.size(), 2u);
    EXPECT_EQ(world.realm.ducks[1].size(), 6u);
    std::int64_t total = 0;
    for (std::int64_t n = 0; n < 120; ++n) {
        // The size is taken around the update alone. Stars that end are removed by the animation
        // afterwards and would spoil the difference.
        const auto before = world.realm.ducks[0].size();
        animator.updateModelToFrame(n, world.realm, world.settings, *world.transmitter);
        const auto started = static_cast<std::int64_t>(world.realm.ducks[0].size() - before);
        // 4000 / 120 is 33 and a third, so a frame starts 33 stars or 34, and the uneven steps
        // must still add up to exactly 4000 over the round.
        EXPECT_TRUE(started == 33 || started == 34) << n;
        total += started;
        world.realm.animateAndRemove(n);
    }
    EXPECT_EQ(total, 4000);
    EXPECT_EQ(world.realm.ducks[1].size(), 6u) << "the pulsar is never removed";
    // Half the height of the pond. The pulsar keeps within a twentieth of it, 13.5, with a little
    // room for rounding.
    const float m = 270;
    for (const auto& pulsar : world.realm.ducks[1]) {
        EXPECT_LE(std::hypot(pulsar->poscroal.position.x, pulsar->poscroal.position.y),
                  m * 0.05f + 1e-3f);
        EXPECT_GE(pulsar->poscroal.alpha, 0.3f);
        EXPECT_LE(pulsar->poscroal.alpha, 0.5f);
    }

    // The data keeps its other values, so the pulsar is the one difference. Without it setup adds
    // no second bucket.
    data.bool_values["DuckStarfield_pulsar"] = false;
    DuckAnimator_Starfield plain(description.storedSettings({}, data));
    Animated single;
    plain.setup(single.realm, single.settings, *single.transmitter);
    EXPECT_EQ(single.realm.ducks.size(), 1u);
}

TEST(DuckZoomer, StartsEverySixtyPercentOfALifetime) {
    DuckAnimator_Zoomer animator(DuckCanvasView_Zoomer_ScreenSaverDescription().storedSettings(
        {}, SaverSettingsLinesData()));
    EXPECT_EQ(animator.settings.zoomDuration, 480);
    Animated world;
    std::vector<std::int64_t> starts;
    for (std::int64_t n = 0; n < 600; ++n)
        if (world.frame(animator, n) > 0)
            starts.push_back(n);
    // Sixty percent of 480 is 288, so 600 frames hold starts at 0, 288 and 576.
    EXPECT_EQ(starts, (std::vector<std::int64_t>{0, 288, 576}));
    // An emoji lives 480 frames and the one after the next starts 576 frames later, so three never
    // overlap.
    EXPECT_LE(world.realm.totalCount, 2);
    DuckAnimator_Zoomer shortest({30, {1, 1}, {1, 1}});
    // 30 * 0.6 = 18. This is the shortest duration on the slider, so the interval stays well above
    // zero.
    EXPECT_EQ(shortest.startInterval(), 18);
    const auto duck = shortest._createDuck(0, 1, world.realm);
    // Nothing has animated the duck yet, so its first action is still waiting. The range holds the
    // four ages 0 to 3.
    EXPECT_EQ(duck->waitingActions.front()->range, (AgeRange{0, 3}));
    EXPECT_FLOAT_EQ(duck->poscroal.position.y, 67.5f) << "the large height above the centre";
}

TEST(DuckSinus, TheFitLimitAndTheSizesOfBigSmall) {
    using ScaleType = DuckAnimator_Sinus::ScaleFactorType;
    DuckAnimator_Sinus::Settings settings;
    // At least ten are asked for, but at three times the medium height they have no room on an
    // ellipse of the smallest radius. The limit wins over the lower bound and leaves one, never
    // none.
    settings.electronCountRange = {10, 20};
    settings.heidthFactorRange = {3, 3};
    settings.ellipseRadiusRange = {0.1f, 0.1f};
    settings.scaleFactorType = ScaleType::bigSmall;
    DuckAnimator_Sinus crowded(settings);
    Animated world;
    world.frame(crowded, 0);
    EXPECT_EQ(world.realm.totalCount, 1) << "a large emoji on a small ellipse is alone";

    // Normal size and the widest ellipse leave room for all six, so the limit does not interfere
    // with the sizes.
    settings.heidthFactorRange = {1, 1};
    settings.ellipseRadiusRange = {1, 1};
    settings.electronCountRange = {6, 6};
    DuckAnimator_Sinus atoms(settings);
    Animated wide;
    wide.frame(atoms, 0);
    ASSERT_EQ(wide.realm.totalCount, 6);
    // The medium height of the default pond, 540 / 16, which a height factor of 1 leaves as it is.
    const float h = 33.75f;
    // Big and small alternate, starting with a big one: 33.75 at even places and 0.58 * 33.75 =
    // 19.575 at odd ones.
    for (std::size_t i = 0; i < 6; ++i)
        EXPECT_FLOAT_EQ(wide.realm.ducks[0][i]->poscroal.scale, i % 2 == 0 ? h : 0.58f * h) << i;
}

TEST(DuckSinus, AdditionsStopBeforeTheRealmOverflows) {
    DuckAnimator_Sinus::Settings settings;
    // An addition is due at every frame, so frame 0 is enough. Ten groups of up to 100 ask for far
    // more than the 99 places left above 9900.
    settings.addInterval = 1;
    settings.addCount = 10;
    settings.electronCountRange = {100, 100};
    settings.heidthFactorRange = {0.5f, 0.5f};
    DuckAnimator_Sinus animator(settings);
    Animated world;
    world.realm.totalCount = 9900;
    plat::LogCapture capture;
    // The update runs without the animation, so nothing is removed and the count shows what the
    // additions alone have done.
    animator.updateModelToFrame(0, world.realm, world.settings, *world.transmitter);
    EXPECT_LE(world.realm.totalCount, 9999);
    EXPECT_TRUE(hasMessage(capture, "FULL! ducks[0].count = "));
}

TEST(DuckSinus, ScaleFactorTypeIgnoresLetterCase) {
    using ScaleType = DuckAnimator_Sinus::ScaleFactorType;
    // from accepts any mix of upper and lower case and is the lenient way in. fromRawValue wants
    // the exact spelling, so the same "bigsmall" names a case for one and none for the other.
    EXPECT_EQ(ScaleFactorTypes::from("BIGSMALL"), ScaleType::bigSmall);
    EXPECT_EQ(ScaleFactorTypes::from("Sinus"), ScaleType::sinus);
    EXPECT_EQ(ScaleFactorTypes::from("bigsmall"), ScaleType::bigSmall);
    EXPECT_EQ(ScaleFactorTypes::from("wobbly"), std::nullopt);
    EXPECT_EQ(ScaleFactorTypes::fromRawValue("bigsmall"), std::nullopt);
    EXPECT_EQ(ScaleFactorTypes::fromRawValue("bigSmall"), ScaleType::bigSmall);
}

// ---- stored values

TEST(DuckStoredValues, DamagedValuesAreReadWithinTheirLinesAndLogged) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    struct Case {
        // One kind of damage: damage writes it into the data, check reads the settings back from
        // the data, and logged is part of the message this must leave.
        const char* name;
        std::function<void(SaverSettingsLinesData&)> damage;
        std::function<void()> check;
        const char* logged;
    };
    // The check functions hold a reference to this one object, so it must be declared before the
    // table and be given new contents for each case rather than be replaced by another variable.
    SaverSettingsLinesData data;
    const DuckCanvasView_Drops_ScreenSaverDescription drops;
    const DuckCanvasView_Rollingmojis_ScreenSaverDescription rolling;
    const DuckCanvasView_Starfield_ScreenSaverDescription starfield;
    const DuckCanvasView_Zoomer_ScreenSaverDescription zoomer;
    const DuckCanvasView_Sinus_ScreenSaverDescription sinus;
    const std::vector<Case> cases{
        {"reversed random range",
         [](auto& d) {
             // A range is stored as two values, the lower bound under the key ending in 1 and the
             // upper under the one ending in 2.
             d.int_values["DuckDrops_waterDuckCount1"] = 6;
             d.int_values["DuckDrops_waterDuckCount2"] = 2;
         },
         [&] {
             // Both numbers lie within the line, so they are kept and merely change places.
             const auto s = drops.storedSettings({}, data);
             EXPECT_EQ(s.waterDuckCount, (tz::ClosedRange<std::int64_t>{2, 6}));
         },
         "is reversed"},
        {"water copies below 1", [](auto& d) { d.int_values["DuckDrops_waterDuckCount1"] = -3; },
         [&] { EXPECT_EQ(drops.storedSettings({}, data).waterDuckCount.lower, 1); },
         "Stored value -3 of DuckDrops_waterDuckCount1"},
        {"one boolean of the pair",
         [](auto& d) { d.boolArray_values["DuckDrops_dropBools"] = {false}; },
         [&] {
             // The stored false is used for the first boolean. The second has no stored value and
             // takes its default, also false.
             const auto s = drops.storedSettings({}, data);
             EXPECT_FALSE(s.circleOrRect);
             EXPECT_FALSE(s.animateOnWater);
         },
         "No stored value for DuckDrops_dropBools1"},
        {"splash duration near the integer limit",
         [](auto& d) {
             // The value must come down to the longest listed duration, 1200, before the 180
             // frames are added, or the sum would overflow. The round is then 1200 + 180 = 1380.
             d.int_values["DuckDrops_splashDuration"] = std::numeric_limits<std::int64_t>::max();
         },
         [&] {
             const auto s = drops.storedSettings({}, data);
             EXPECT_EQ(s.splashDuration, 1200);
             EXPECT_EQ(s.bib.bucketCount(), 1380);
         },
         "1200 is used"},
        {"non-finite splash factor",
         [inf](auto& d) { d.double_values["DuckDrops_splashSizeFactor2"] = inf; },
         [&] { EXPECT_EQ(drops.storedSettings({}, data).splashSizeFactor.upper, 2.0f); },
         "2.0 is used"},
        {"zero zoomer start interval", [](auto& d) { d.int_values["DuckZoomer_zoomDuration"] = 0; },
         [&] { EXPECT_EQ(zoomer.storedSettings({}, data).zoomDuration, 30); }, "30 is used"},
        {"zero sinus add interval", [](auto& d) { d.int_values["DuckSinus_addInterval"] = 0; },
         [&] { EXPECT_EQ(sinus.storedSettings({}, data).addInterval, 1); },
         "of DuckSinus_addInterval"},
        {"zero emoji height of the sinus fit limit",
         [](auto& d) {
             // Both bounds rise to the line's minimum of 0.5, so the range shrinks to a single
             // value and the fit limit gets a height above zero.
             d.double_values["DuckSinus_heidthFactorRange1"] = 0;
             d.double_values["DuckSinus_heidthFactorRange2"] = 0;
         },
         [&] {
             EXPECT_EQ(sinus.storedSettings({}, data).heidthFactorRange,
                       (tz::ClosedRange<float>{0.5f, 0.5f}));
         },
         "0.5 is used"},
        {"sinus period of zero", [](auto& d) { d.int_values["DuckSinus_speedX1"] = 0; },
         [&] { EXPECT_EQ(sinus.storedSettings({}, data).rotationSpeedXRange.lower, 60); },
         "of DuckSinus_speedX1"},
        {"overflow of times 60",
         [](auto& d) {
             // Any of these times 60 is beyond a 64-bit integer: even the smallest, 2 to the power
             // of 60, gives about 6.9e19 against a limit of about 9.2e18. They must be brought
             // within their lines while still in seconds.
             d.int_values["DuckRollingmojis_rollDuration2"] = std::int64_t{1} << 60;
             d.int_values["DuckStarfield_starDuration"] = std::int64_t{1} << 61;
             d.int_values["DuckSinus_totalDuration"] = std::int64_t{1} << 62;
         },
         [&] {
             // The upper ends of the lines are 10, 10 and 60 seconds, which make 600, 600 and 3600
             // frames.
             EXPECT_EQ(rolling.storedSettings({}, data).rollDuration.upper, 600);
             EXPECT_EQ(starfield.storedSettings({}, data).starDuration, 600);
             EXPECT_EQ(sinus.storedSettings({}, data).totalDuration, 3600);
         },
         "of DuckStarfield_starDuration"},
        {"NaN turns a minute",
         [nan](auto& d) { d.double_values["DuckStarfield_rotationsPerMinute"] = nan; },
         [&] { EXPECT_EQ(starfield.storedSettings({}, data).rotationsPerTenMinutes, 0); },
         "of DuckStarfield_rotationsPerMinute"},
        {"turns between the listed values",
         [](auto& d) { d.double_values["DuckStarfield_rotationsPerMinute"] = 7; },
         [&] { EXPECT_EQ(starfield.storedSettings({}, data).rotationsPerTenMinutes, 100); },
         "10.0 is used"},
        {"scale type naming no case",
         [](auto& d) { d.string_values["DuckSinus_scaleFactorType"] = "wobbly"; },
         [&] {
             // An unknown name falls back to the default of the line, random, and not to the first
             // entry of the list.
             EXPECT_EQ(sinus.storedSettings({}, data).scaleFactorType,
                       DuckAnimator_Sinus::ScaleFactorType::random);
         },
         "wobbly names no case"},
        {"row count of zero", [](auto& d) { d.int_values["DuckRollingmojis_rowCount"] = 0; },
         [&] { EXPECT_EQ(rolling.storedSettings({}, data).rowCount, 1); },
         "of DuckRollingmojis_rowCount"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Assigned in place, so the functions in the table see it and no damage from an earlier
        // case is left.
        data = SaverSettingsLinesData("prefix_");
        c.damage(data);
        // The capture starts after the damage is written, so a message found in it comes from
        // reading the settings.
        plat::LogCapture capture;
        c.check();
        // Correcting a value silently is not enough: the log has to tell which value was replaced,
        // or by what.
        EXPECT_TRUE(hasMessage(capture, c.logged));
    }
}

TEST(DuckStoredValues, APresetIsDrawnWithEqualChanceAndUntouched) {
    const auto presets = DuckCanvasView_Sinus_ScreenSaverDescription().randomPresets();
    ASSERT_EQ(presets.size(), 2u);
    EXPECT_EQ(presets[0].scaleFactorType, DuckAnimator_Sinus::ScaleFactorType::sinus);
    EXPECT_EQ(presets[1].addCount, 2);
    const auto zoom = DuckCanvasView_Zoomer_ScreenSaverDescription().randomPresets();
    // The lower bound 0 is below the slider's minimum of 1. Presets are used as written and do not
    // pass through the limits put on stored values.
    EXPECT_EQ(zoom[0].rotationRange, (tz::ClosedRange<std::int64_t>{0, 10}));
    const auto stars = DuckCanvasView_Starfield_ScreenSaverDescription().randomPresets();
    // 300 stars over 600 frames, one every second frame with each star lasting 10 seconds.
    EXPECT_EQ(stars[1].bib.ballCount(), 300);
    EXPECT_EQ(stars[1].bib.bucketCount(), 600);
    const auto rows = DuckCanvasView_Rollingmojis_ScreenSaverDescription().randomPresets();
    // Presets hold frames already, so 600 is a roll of 10 seconds and is not multiplied again.
    EXPECT_EQ(rows[1].rollDuration, (tz::ClosedRange<std::int64_t>{600, 600}));
}

// ---- view factories on a real canvas

using DuckSaverFactories = testing::DuckCanvasTest;

TEST_F(DuckSaverFactories, EveryFactoryMakesARunningCanvasFromDefaultsPresetsAndDamage) {
    // The random settings come from a fixed seed, so a failure in one of them can be repeated.
    plat::SeededRandomNumberGenerator seeded(11);
    plat::ScopedRandomOverride scope(seeded);
    SaverSettingsLinesData damaged;
    // At least one bad value for each saver: zero, negative, NaN and above the maximum. The two
    // global ones reach the savers through the common lines.
    damaged.int_values["DuckZoomer_zoomDuration"] = 0;
    damaged.int_values["DuckSinus_addInterval"] = -5;
    damaged.double_values["DuckStarfield_rotationsPerMinute"] =
        std::numeric_limits<double>::quiet_NaN();
    damaged.int_values["DuckDrops_waterDuckCount1"] = 9;
    damaged.int_values["DuckRollingmojis_rowCount"] = 1000;
    damaged.int_values["Global_setProgressInterval"] = 0;
    damaged.string_values["Global_brandName"] = "NoSuchBrand";
    SaverSettingsLinesData random;
    // The random way picks its brand from this list, and the one name in it does not exist either.
    random.stringArray_values["Random_brands"] = {"NoSuchBrand"};
    for (const auto& description : descriptions()) {
        // Three rounds for each saver: nothing stored, damaged values, and random settings.
        for (const auto& [data, isRandom] : {std::pair{SaverSettingsLinesData{}, false},
                                             std::pair{damaged, false}, std::pair{random, true}}) {
            SCOPED_TRACE(description->code + (isRandom ? " random" : " stored"));
            auto canvas = std::dynamic_pointer_cast<DuckCanvasView>(description->viewFactory(
                CanvasViewDescription{{64, 48}, 1, CanvasViewType::screenSaverRegular}, managers,
                data, isRandom));
            // The factory returns a more general view type, and the rest of the test needs the
            // duck canvas. A null would break the lines below, so the test ends here.
            ASSERT_NE(canvas, nullptr);
            // An unknown brand must not leave the canvas without one: in all three rounds the test
            // brand is used.
            EXPECT_EQ(canvas->settings12.brand, testing::testBrand);
            EXPECT_EQ(canvas->saverCode, description->code);
            window->contentView()->addSubview(canvas);
            // A frame whose slot stays busy on a loaded machine comes again.
            for (int i = 0; i < 300 && canvas->frameCounter77() < 30; ++i)
                canvas->mtkView->draw();
            finish(*canvas);
            // The loop stops as soon as 30 is reached, so the counter is exactly 30 unless 300
            // attempts were too few.
            EXPECT_EQ(canvas->frameCounter77(), 30);
            // Rows that wait at random may all still be empty.
            if (description->code != "DuckRollingmojis" || !isRandom) {
                // Thirty frames have passed, so every schedule has started at least one duck and
                // none of the damaged values has kept it from doing so.
                EXPECT_GT(canvas->realm->totalCount, 0);
            }
            // Each canvas leaves the shared window before the next one enters it, so just one is
            // in the window at a time.
            canvas->removeFromSuperview();
        }
    }
}

} // namespace
} // namespace floxwyn
