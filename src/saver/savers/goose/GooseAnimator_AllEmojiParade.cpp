/*
 * Walks geese in single file along a band of tellers, at most one place per lap. Set-up builds the
 * band, makes one goose per emoji group and spreads the first geese over the places; after that,
 * each lap start plans the next steps and each frame interpolates all geese by that plan. The
 * active line, the resting queue, the band's occupancy and each goose's place index describe the
 * same state and must change together. The active line is kept in order of falling place, which
 * the planning relies on. Set-up has to come before the first update, since the band is empty
 * until then.
 */
#include "saver/savers/goose/GooseAnimator_AllEmojiParade.hpp"

#include <numbers>

#include "platform/runtime/Random.hpp"
#include "tolvane/values/RandomDraws.hpp"

namespace floxwyn {

namespace {

using Kind = TellersFactory::Kind;
constexpr auto maxLaps = tz::RacetrackPosition::RaceDefinition::maxLaps;

} // namespace

// The values are assigned by position, so reordering the fields of the settings would change their
// meaning. The two 1.0 are the initial placement rate and the insertion probability: places are
// filled from the start as far as the geese last, and a free entry is always used while geese
// wait.
const std::array<GooseAnimator_AllEmojiParade::Settings, 2>
    GooseAnimator_AllEmojiParade::Settings::goodSettings{{
        {EmojiHeidth::tiny,
         {20, maxLaps},
         1.0,
         1.0,
         ThinLogic::no(),
         Kind::spiral,
         SkinToneSwitching::never(),
         false},
        {EmojiHeidth::huge,
         {300, maxLaps},
         1.0,
         1.0,
         ThinLogic::no(),
         Kind::snake,
         SkinToneSwitching::never(),
         false},
    }};

GooseAnimator_AllEmojiParade::GooseAnimator_AllEmojiParade(Settings settings)
    : GooseAnimator(false)
    , settings(settings) {}

void GooseAnimator_AllEmojiParade::setup(GooseRealm& realm) {
    const float w = realm.screenSize.width;
    const float h = realm.screenSize.height;
    auto tellers =
        TellersFactory::make(settings.tellersFactoryKind, realm.screenSize, settings.emojiHeidth);
    // The lap planning needs a second teller, so a grid with two or fewer is replaced by a fixed
    // path of four. On a 1600 by 900 screen it runs through (-800, 0), (0, 0), (800, -450) and
    // (1600, -900), the last being off screen.
    if (tellers.size() <= 2) {
        tellers.assign(4, Teller{});
        tellers[0].coordinate = {-w / 2, 0};
        tellers[1].coordinate = {0, 0};
        tellers[2].coordinate = {w / 2, -h / 2};
        tellers[2].instructions = {Teller::Rotate{-std::numbers::pi_v<float> / 2}};
        tellers[3].coordinate = {w, -h};
    }
    // The fallback path has exactly four tellers and so is never thinned.
    if (tellers.size() > 4)
        tellers = ArrayThinning::thin(tellers, settings.thinning, true);
    // Every fifth teller gets an extra turn of up to half a circle either way, added after the
    // instructions it already has.
    if (settings.randomRotation)
        for (std::size_t t = 0; t < tellers.size(); t += 5)
            tellers[t].instructions.push_back(Teller::Rotate{plat::randomInClosedRange<float>(
                -std::numbers::pi_v<float>, std::numbers::pi_v<float>)});
    setupWithTellers(realm, std::move(tellers));
}

void GooseAnimator_AllEmojiParade::setupWithTellers(GooseRealm& realm,
                                                    std::vector<Teller> tellers) {
    const float px = static_cast<float>(emojiHeidth::nominalHeight(settings.emojiHeidth));
    for (std::size_t i = 0; i < realm.eidsArrays.size(); ++i)
        realm.append(
            std::make_shared<GooseInstance>(static_cast<std::int64_t>(i), px, realm.eidsArrays[i]));
    // The size is read before the tellers are moved into the band.
    const auto n = tellers.size();
    m.band = Band{std::move(tellers), std::vector<bool>(n, false)};
    m.activeGeese.clear();
    m.restingGeese.assign(realm.geese.begin(), realm.geese.end());
    placeInitially();
}

void GooseAnimator_AllEmojiParade::placeInitially() {
    // Without a rate the band starts empty and geese come in only through the insertion at lap
    // starts.
    if (!settings.initialPlacementRate)
        return;
    // Per teller: a goose taken from the line, or an empty place.
    std::vector<GooseRef> places;
    for (std::size_t t = 0; t < m.band.tellers.size(); ++t) {
        if (m.restingGeese.empty())
            break;
        if (tz::Bool::probability(*settings.initialPlacementRate)) {
            places.push_back(m.restingGeese.front());
            m.restingGeese.pop_front();
        } else {
            places.push_back(nullptr);
        }
    }
    // The first goose taken stands farthest along.
    std::int64_t k = 0;
    // The list is read backwards while k counts up from 0, so the last entry gets place 0. With
    // five tellers, three geese and rate 1, the first goose taken gets place 2, the next 1 and the
    // last 0; tellers 3 and 4 stay free. Pushing each goose to the front keeps the highest place
    // at the front.
    for (auto it = places.rbegin(); it != places.rend(); ++it, ++k) {
        const auto& goose = *it;
        if (goose == nullptr)
            continue;
        goose->s.lapInstructions = {GooseInstance::FadeIn{}, GooseInstance::Position{k}};
        m.activeGeese.push_front(goose);
        goose->s.someIntIndex = k;
        m.band.occupancy[static_cast<std::size_t>(k)] = true;
    }
}

void GooseAnimator_AllEmojiParade::updateModelToFrame(std::int64_t currentFrameNumber,
                                                      GooseRealm& realm) {
    // On the first frame each goose shows a random variant of its group, or neon green if the
    // group is empty.
    if (currentFrameNumber == 0)
        for (const auto& goose : realm.geese) {
            if (const auto eid = plat::randomElement(goose->eids))
                goose->setGraphic(realm.emojiNumber(*eid));
            else
                goose->setGraphicNeonGreen();
        }
    const tz::RacetrackPosition rp(currentFrameNumber, settings.raceDefinition);
    if (rp.isLapStart()) {
        // The test for at least 1 also protects the modulo and division below. The offset spreads
        // the switches of different geese over the laps: with a switch every 3 laps, lap 7 and
        // offset 2 give 9, so a goose with five variants shows number 9 / 3 = 3.
        if (const auto l = settings.skinToneSwitching.laps; l && *l >= 1)
            for (const auto& goose : realm.geese) {
                if (goose->eids.size() <= 1)
                    continue;
                const auto v = rp.lap() + goose->skinToneLapOffset;
                if (v % *l != 0)
                    continue;
                const auto count = static_cast<std::int64_t>(goose->eids.size());
                goose->setGraphic(
                    realm.emojiNumber(goose->eids[static_cast<std::size_t>((v / *l) % count)]));
            }
        // Planning comes before the interpolation below, so a new lap's instructions already apply
        // on its first frame.
        _setupNextLap();
    }
    for (const auto& goose : realm.geese)
        goose->interpolateAt(rp, m.band);
}

void GooseAnimator_AllEmojiParade::_setupNextLap() {
    auto& band = m.band;
    const auto n = static_cast<std::int64_t>(band.tellers.size());
    // The insertion at the end reads place 1, so the band must have at least two.
    if (n < 2)
        return;
    // The finished lap has to be completed before its instructions are replaced.
    for (const auto& goose : m.activeGeese)
        goose->interpolate_finish(band);

    // Places fall strictly from front to back, so only the front goose can stand on the last one.
    // Freeing that place before the loop lets the next goose move up in the same lap.
    if (!m.activeGeese.empty() && m.activeGeese.front()->s.someIntIndex == n - 1) {
        auto leader = m.activeGeese.front();
        band.occupancy[static_cast<std::size_t>(n - 1)] = false;
        leader->s.someIntIndex.reset();
        m.activeGeese.pop_front();
        m.restingGeese.push_back(std::move(leader));
    }

    // Going front to back lets each goose free its place before the one behind looks at it. With
    // four tellers and geese on 3, 2 and 1, the first retires, the others move to 3 and 2, and a
    // new goose can enter at 1, all in one lap.
    for (const auto& goose : m.activeGeese) {
        auto& s = goose->s;
        if (s.moveOnCounter > 0) {
            --s.moveOnCounter;
            s.lapInstructions.clear();
            continue;
        }
        const auto i = *s.someIntIndex;
        if (i + 1 >= n || band.occupancy[static_cast<std::size_t>(i + 1)]) {
            s.lapInstructions.clear();
            continue;
        }
        band.occupancy[static_cast<std::size_t>(i)] = false;
        band.occupancy[static_cast<std::size_t>(i + 1)] = true;
        s.someIntIndex = i + 1;
        s.lapInstructions = {GooseInstance::Move{i, i + 1}};
        // The goose fades during its move onto the last place, so it can retire at the next lap
        // start.
        if (i + 1 == n - 1)
            s.lapInstructions.push_back(GooseInstance::FadeOut{});
        const auto& teller = band.tellers[static_cast<std::size_t>(i + 1)];
        for (const auto& instruction : teller.instructions)
            if (const auto* rotate = std::get_if<Teller::Rotate>(&instruction))
                s.lapInstructions.push_back(GooseInstance::Rotate{rotate->radians});
        // A halted goose keeps its place and finishes this move, then waits there.
        if (const auto halt = plat::randomElement(teller.haltValues); halt && *halt > 0) {
            // A value of 2 makes the goose sit out the next two laps and step on in the third. Its
            // place stays occupied, so the geese behind wait too.
            s.moveOnCounter = *halt;
            s.rotation = 0;
        }
    }

    // New geese enter on place 1, moving in from teller 0, so place 0 is only ever held by initial
    // placement. A goose waiting on 0 has already had its chance to take place 1 in the loop.
    // Adding the newcomer at the back keeps the falling order.
    if (!band.occupancy[1] && tz::Bool::probability(settings.insertionProbability) &&
        !m.restingGeese.empty()) {
        auto goose = m.restingGeese.front();
        m.restingGeese.pop_front();
        band.occupancy[1] = true;
        goose->s.someIntIndex = 1;
        goose->s.lapInstructions = {GooseInstance::FadeIn{}, GooseInstance::Move{0, 1}};
        m.activeGeese.push_back(std::move(goose));
    }
}

// Rebuilds the occupancy from the active geese and compares it with the band's, which finds both
// places left marked and places not marked. The strict order also rules out two geese on one
// place.
std::optional<std::string> GooseAnimator_AllEmojiParade::invariantFault() const {
    const auto n = static_cast<std::int64_t>(m.band.tellers.size());
    std::vector<bool> expected(static_cast<std::size_t>(n), false);
    std::optional<std::int64_t> previous;
    for (const auto& goose : m.activeGeese) {
        const auto place = goose->s.someIntIndex;
        if (!place || *place < 0 || *place >= n)
            return goose->description() + " is active without a teller";
        if (previous && *place >= *previous)
            return goose->description() + " is not behind the goose ahead";
        previous = place;
        expected[static_cast<std::size_t>(*place)] = true;
    }
    if (expected != m.band.occupancy)
        return std::string("the occupancy does not match the places");
    for (const auto& goose : m.restingGeese)
        if (goose->s.someIntIndex)
            return goose->description() + " rests with a place";
    return std::nullopt;
}

} // namespace floxwyn
