/*
 * Shows the score list a page at a time and sends each page's names out as a BuildStaticWorld
 * event. OnEnable resets the page to 0 and calls ShowList, which steps to page 1 and plays the
 * entry, or shows a message when the list is empty. Keys and swipes read in Update go through
 * ShowMore, which locks paging for a moment, and StringAppendLogic, which changes the page and
 * calls ShowPage. The page number counts from 1, with 0 meaning that no page is shown yet. The
 * scores live in shared static state, and ListArrived redraws the current page when they change.
 */
#include "game/ui/LeaderboardScreenScript.h"

#include <algorithm>
#include <utility>

#include "engine/platform/Input.h"
#include "engine/platform/Settings.h"
#include "engine/render/Camera.h"
#include "engine/runtime/GameObject.h"
#include "engine/runtime/Scene.h"
#include "engine/runtime/Transform.h"
#include "engine/tween/TransformTweens.h"
#include "engine/tween/Tweens.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/Label.h"
#include "engine/ui/LayoutParts.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UiGeometry.h"
#include "engine/ui/UiTweens.h"
#include "game/core/bus/UIEventManager.h"
#include "game/core/constants/Constants.h"
#include "game/core/records/UIEventsLeaderboards.h"
#include "game/core/records/UIEventsPodium.h"
#include "game/core/records/UIEventsScreens.h"
#include "game/core/state/UiUpdatedStaticValues.h"
#include "game/core/util/PlainText.h"
#include "game/input/SwipeInputDetector.h"
#include "game/ui/ScreenParts.h"

namespace game {

namespace {

using S = Constants::ScreenIDs;
using Directions = Constants::TouchDirections;
using Shared = UiUpdatedStaticValues;
constexpr const char* kLayoutFile = "data/ui/leaderboard.toml";
constexpr const char* kNotLoaded = "The leaderboard could not be loaded";
constexpr float kReferenceHeight = 1920;  // the canvas height the layout is made for
// The rows' bands: every other one faintly lighter, the player's own lit in gold.
constexpr engine::Color kPlainRowColor{1, 1, 1, 0};
constexpr engine::Color kStripeColor{1, 1, 1, 0.06f};
constexpr engine::Color kOwnRowColor{1.0f, 0.82f, 0.4f, 0.35f};
constexpr engine::Color kNameColor{0.96f, 0.94f, 0.88f, 1};
constexpr engine::Color kOwnNameColor{1, 1, 1, 1};

// text followed by blanks up to width characters, when it is at most limit long.
std::string PadTo(std::string text, std::size_t width, std::size_t limit) {
  const std::size_t length = CharacterCount(text);
  // The test against width also keeps the unsigned subtraction from wrapping round.
  if (length <= limit && length < width) text.append(width - length, ' ');
  return text;
}

}  // namespace

void LeaderboardScreenScript::BindLayout(engine::GameObject& root) {
  const engine::LayoutParts parts{root, "LeaderboardScreenScript", kLayoutFile};
  txtUserScores = parts.Get<engine::Label>("txtUserScores");
  txtNoDataFound = parts.Object("txtNoDataFound");
  txtCount = parts.Get<engine::Label>("txtCount");
  txtHeading = parts.TransformOf("txtHeading");
  txtSubH1 = parts.TransformOf("txtSubH1");
  txtSubH2 = parts.TransformOf("txtSubH2");
  txtSubH3 = parts.TransformOf("txtSubH3");
  btnHome = parts.TransformOf("btnHome");
  imgDiv1 = parts.Get<engine::Image>("imgDiv1");
  imgDiv2 = parts.Get<engine::Image>("imgDiv2");
  imgDiv3 = parts.Get<engine::Image>("imgDiv3");
  imgDiv4 = parts.Get<engine::Image>("imgDiv4");
  txtContent = parts.Get<engine::RectTransform>("txtContent");
  panel = parts.Get<engine::RectTransform>("Panel");
  // Kept as the base height, because FitTable adds the content to it afresh on each call; adding
  // to the current height would make the panel grow at every fit.
  if (panel) layoutPanelHeight = panel->sizeDelta.y;
  for (std::size_t k = 0; k < rows.size(); ++k) {
    const std::string n = std::to_string(k + 1);
    rows[k] = parts.Get<engine::Image>("row" + n);
    rowRanks[k] = parts.Get<engine::Label>("rowRank" + n);
    rowNames[k] = parts.Get<engine::Label>("rowName" + n);
    rowScores[k] = parts.Get<engine::Label>("rowScore" + n);
  }
  // The first row's font sizes stand for every row's columns when FitTable scales them.
  const std::array<engine::Label*, 3> firstRow{rowRanks[0], rowNames[0], rowScores[0]};
  for (std::size_t c = 0; c < firstRow.size(); ++c)
    if (firstRow[c]) layoutFontSizes[c] = firstRow[c]->fontSize;
  parts.Bind("BtnBackClicked", [this] { BtnBackClicked(); });
}

std::string LeaderboardScreenScript::TableLine(int rank, const MyLeaderBoardData& row) {
  const std::string rankText = PadTo(std::to_string(rank), 7, 6);
  std::string name;
  const std::size_t nameLength = CharacterCount(row.playerName);
  // The column is 35 characters wide: 36 or more are cut to 32 plus three dots, exactly 35 are
  // kept as they are, and shorter names are padded.
  if (nameLength > 35)
    name = std::string(FirstCharacters(row.playerName, 32)) + "...";
  else
    name = PadTo(row.playerName, 35, 34);
  const std::string scoreText = PadTo(std::to_string(row.score), 6, 5);
  return "<b>#" + rankText + "</b>         " + scoreText + "               <b>" + name + "</b>\n";
}

std::string LeaderboardScreenScript::PageCounter(int first, int last, int count) {
  return "< <b>" + std::to_string(first) + " - " + std::to_string(last) + "</b> of <b>" +
         std::to_string(count) + "</b> >";
}

float LeaderboardScreenScript::GrownContentHeight(float canvasHeight) const noexcept {
  // The table grows on a tall canvas but never shrinks: a height of 2400 gives a factor of 1.25,
  // while 1600 stays at 1.
  return contentHeight * std::max(1.0f, canvasHeight / kReferenceHeight);
}

void LeaderboardScreenScript::FitTable() {
  const engine::Canvas* canvas = engine::FindCanvas(GetGameObject());
  // Remembered so that Update can tell when the canvas height has changed. Without a canvas the
  // reference height gives a factor of 1.
  fittedCanvasHeight = canvas ? canvas->Size().y : kReferenceHeight;
  const float grown = GrownContentHeight(fittedCanvasHeight);
  if (panel) panel->sizeDelta.y = layoutPanelHeight + grown;
  const float scale = contentHeight > 0 ? grown / contentHeight : 1;
  for (std::size_t k = 0; k < rows.size(); ++k) {
    // Sizes are worked out from the layout's own, not from the current ones, so repeated fits do
    // not multiply up.
    const std::array<engine::Label*, 3> columns{rowRanks[k], rowNames[k], rowScores[k]};
    for (std::size_t c = 0; c < columns.size(); ++c)
      if (columns[c]) columns[c]->fontSize = layoutFontSizes[c] * scale;
  }
}

// Takes list indices counted from 0, with last not included; rows beyond the range are hidden, so
// FillRows(0, 0) clears the table.
void LeaderboardScreenScript::FillRows(int first, int last) {
  const auto& list = Shared::topPlayerScoreList;
  for (std::size_t k = 0; k < rows.size(); ++k) {
    const int i = first + static_cast<int>(k);
    const bool shown = i < last && i < static_cast<int>(list.size());
    Show(rows[k], shown);
    if (!shown) continue;
    const MyLeaderBoardData& row = list[static_cast<std::size_t>(i)];
    // The player's own place on the board stands out: a lit band and a bold name.
    const bool own = Shared::rank >= 1 && i + 1 == Shared::rank;
    // The player's own colour wins over the stripe. The shared rank counts from 1, so rank 12 is
    // the row at index 11, and a rank below 1 lights no row.
    if (rows[k]) rows[k]->color = own ? kOwnRowColor : (k % 2 == 1 ? kStripeColor : kPlainRowColor);
    if (rowRanks[k]) rowRanks[k]->SetText("#" + std::to_string(i + 1));
    if (rowNames[k]) {
      rowNames[k]->SetText(row.playerName);
      // Font and colour are set in both cases, because the same labels serve every page and would
      // otherwise keep the last page's highlight.
      rowNames[k]->font = own ? engine::FontFace::SansBold : engine::FontFace::Sans;
      rowNames[k]->color = own ? kOwnNameColor : kNameColor;
    }
    if (rowScores[k]) rowScores[k]->SetText(std::to_string(row.score));
  }
}

void LeaderboardScreenScript::OnEnable() {
  uiEventManager = UIEventManager::GetUIEventManager();
  tweens = GetScene().Find<engine::Tweens>();
  input = GetScene().Find<engine::Input>();
  settings = GetScene().Find<engine::Settings>();
  // Registered once although OnEnable runs at each showing. OnDisable does not remove the
  // listener, so ListArrived has to check that the screen is active.
  if (!isAlreadyRegistered && uiEventManager) {
    isAlreadyRegistered = true;
    uiEventManager->RegisterListener<&LeaderboardScreenScript::ListArrived>(this);
  }
  Shared::isMovablePlatform = false;
  // Must be 0 before ShowList, so that the step forward lands on page 1 and makes no camera shake.
  currentArrayIndex = 0;
  canSwipe = true;
  isCameraAnimationPlaying = false;
  ShowList();
}

void LeaderboardScreenScript::ShowList() {
  const bool empty = Shared::topPlayerScoreList.empty();
  FitTable();
  // Rows filled at an earlier showing would otherwise stay visible behind the message.
  if (empty) FillRows(0, 0);
  Show(txtHeading, true);
  Show(btnHome, true);
  Show(txtNoDataFound, empty);
  Show(txtUserScores, !empty);
  Show(txtCount, !empty);
  if (empty) {
    // No entry animation runs for an empty board, and an earlier one cut short may have left these
    // parts at a smaller scale.
    SetScale(txtHeading, 1);
    SetScale(btnHome, 1);
    // An empty board and one that could not be loaded are not the same news.
    const char* message = Shared::topPlayerScoreListFailed ? kNotLoaded : "No scores found";
    if (txtNoDataFound)
      if (auto* label = txtNoDataFound->GetComponent<engine::Label>()) label->SetText(message);
    if (uiEventManager) uiEventManager->FireEvent(ShowGameMessage{.messageToDisplay = message});
    return;
  }
  // The page comes before the entry: ShowPage starts its own growth of the table, which
  // EntryAnimation then stops and replaces. In the other order two tweens would drive the same
  // height.
  StringAppendLogic(true);
  EntryAnimation();
  controlInstructionShowAt =
      settings ? settings->GetInt(Constants::Keys::SHOW_LEADERBOARD_SCREEN_CONTROLS, 0) : 0;
  // The hint appears while the stored count is 0 or 1; ShowMore raises that count.
  if (controlInstructionShowAt <= 1) StartCoroutine(HintRoutine());
}

void LeaderboardScreenScript::OnDisable() {
  entry.Kill();
  contentTween.Kill();
  // A shake cut short leaves the camera where it was.
  shake.Kill(true);
  isCameraAnimationPlaying = false;
  // The lock is opened directly instead of by the routine, so a page turn just before closing does
  // not leave the next showing locked.
  unlock = {};
  canSwipe = true;
}

engine::Routine LeaderboardScreenScript::HintRoutine() {
  co_await engine::WaitForSeconds{3.0f};
  // The screen may have been closed during the wait, in which case the hint is dropped.
  if (GetGameObject().ActiveInHierarchy() && uiEventManager)
    uiEventManager->FireEvent(ShowGameMessage{.messageToDisplay = "Swipe Up/Down to see more"});
}

// Steps one page and shows it. Going forward has no upper limit here, so callers must first check
// that another page exists, as ShowMore does; going back from page 0 does nothing.
void LeaderboardScreenScript::StringAppendLogic(bool isForward) {
  const int before = currentArrayIndex;
  if (isForward) {
    currentArrayIndex = before + 1;
    // The step from 0 to 1 is the opening of the screen, not a page turn, so the camera stays
    // still.
    if (before != 0) ShakeCamera();
  } else {
    if (before <= 0) return;
    currentArrayIndex = before - 1;
    // Going back from page 2 to page 1 does not shake the camera; going from 3 to 2 does.
    if (before != 2) ShakeCamera();
  }
  ShowPage(true);
}

void LeaderboardScreenScript::ListArrived(const LeaderboardDataLoded&) {
  // A hidden screen needs no refresh, since its next OnEnable reads the shared list again.
  if (!GetGameObject().ActiveInHierarchy()) return;
  if (currentArrayIndex == 0) {
    // The screen had nothing to show: now it has, as if just opened.
    if (!Shared::topPlayerScoreList.empty()) ShowList();
    return;
  }
  // The page on show is kept (the last one, should the list have shrunk below it).
  const int count = static_cast<int>(Shared::topPlayerScoreList.size());
  // Rounded up: with pages of 10, 41 scores give (41 + 9) / 10 = 5 pages. The floor of 1 keeps an
  // emptied list from putting the page back to 0, which means not yet opened.
  const int pages = std::max(1, (count + kPageSize - 1) / kPageSize);
  currentArrayIndex = std::min(currentArrayIndex, pages);
  ShowPage(false);
}

// Writes the current page to the table and announces its names. With grow the table opens from
// nothing and the event is always sent; without it the table keeps its height.
void LeaderboardScreenScript::ShowPage(bool grow) {
  const auto& list = Shared::topPlayerScoreList;
  const int count = static_cast<int>(list.size());
  const int last = std::min(currentArrayIndex * kPageSize, count);
  // With pages of 10 and 25 scores, page 3 has last = min(30, 25) = 25 and first = 30 - 10 = 20,
  // so five rows remain.
  const int first = last <= kPageSize ? 0 : currentArrayIndex * kPageSize - kPageSize;
  std::string lines;
  std::vector<std::string> names;
  for (int i = first; i < last; ++i) {
    lines += TableLine(i + 1, list[static_cast<std::size_t>(i)]);
    names.push_back(list[static_cast<std::size_t>(i)].playerName);
  }
  // Text, rows and counter are written before the names are compared, so changed scores appear
  // even when the podium is left alone.
  if (txtUserScores) txtUserScores->SetText(lines);
  FillRows(first, last);
  // Counts back from the last rank: 25 - 5 + 1 = 21 for a page of five that ends at 25.
  const int firstRank = last - static_cast<int>(names.size()) + 1;
  if (txtCount) txtCount->SetText(PageCounter(firstRank, last, count));
  // A refresh that names the same players leaves the podium standing.
  if (!grow && names == pageNames) return;
  // Copied before the names are moved into the event below.
  pageNames = names;
  if (uiEventManager)
    uiEventManager->FireEvent(BuildStaticWorld{.screenId = screenID,
                                               .isBuild = true,
                                               .objectsToSpawn = static_cast<int>(names.size()),
                                               .rankStartFrom = firstRank,
                                               .nameList = std::move(names)});
  if (grow) GrowContent();
}

void LeaderboardScreenScript::GrowContent() {
  if (!txtContent) return;
  // An unfinished growth from the previous page would otherwise go on setting the height reset
  // here.
  contentTween.Kill();
  txtContent->sizeDelta.y = 0;
  if (!tweens) {
    txtContent->sizeDelta.y = FittedContentHeight();
    return;
  }
  contentTween =
      engine::TweenSizeDelta(*tweens, *txtContent, {txtContent->sizeDelta.x, FittedContentHeight()}, 1.0f)
          .SetEase(engine::Ease::OutBack);
}

void LeaderboardScreenScript::ShakeCamera() {
  if (!mainCamera || !tweens) return;
  shake.Kill(true);
  // Set after the old shake is ended, because that shake's completion callback clears the same
  // flag.
  isCameraAnimationPlaying = true;
  shake = engine::ShakeLocalPosition(*tweens, mainCamera->GetTransform(), 1.0f, {1, 1, 1}, 10, 90,
                                     GetScene().GetEffectsRandom())
              .OnComplete([this] { isCameraAnimationPlaying = false; });
}

void LeaderboardScreenScript::EntryAnimation() {
  for (engine::Transform* part : {txtHeading, txtSubH1, txtSubH2, txtSubH3, btnHome}) SetScale(part, 0);
  for (engine::Image* divider : {imgDiv1, imgDiv2, imgDiv3, imgDiv4})
    if (divider) divider->fillAmount = 0;
  if (txtContent) txtContent->sizeDelta.y = 0;
  entry.Kill();
  if (!tweens) {
    for (engine::Transform* part : {txtHeading, txtSubH1, txtSubH2, txtSubH3, btnHome}) SetScale(part, 1);
    return;
  }
  engine::Tweens& t = *tweens;
  contentTween.Kill();  // the entry grows the table itself, after the headings
  entry = t.Sequence().SetTarget(Liveness());
  if (txtHeading) entry.Append(GrowIn(t, *txtHeading, 0.7f));
  for (engine::Transform* heading : {txtSubH1, txtSubH2, txtSubH3})
    if (heading) entry.Insert(1.0f, GrowIn(t, *heading, 0.7f));
  // Appended after the subheadings have been inserted, so the table opens once they are in.
  // Dividers and counter are inserted at second 1, alongside the subheadings.
  if (txtContent)
    entry.Append(
        engine::TweenSizeDelta(t, *txtContent, {txtContent->sizeDelta.x, FittedContentHeight()}, 0.7f)
            .SetEase(engine::Ease::OutBack));
  for (engine::Image* divider : {imgDiv1, imgDiv2, imgDiv3, imgDiv4})
    if (divider) entry.Insert(1.0f, engine::TweenFill(t, *divider, 1, 1.0f));
  if (txtCount) entry.Insert(1.0f, GrowIn(t, txtCount->GetTransform(), 0.7f));
  if (btnHome) entry.Insert(5.0f, GrowIn(t, *btnHome, 0.7f));
}

void LeaderboardScreenScript::Update() {
  // A window resized while the board shows: the rows keep their share of its height
  // (the table takes its new height once the entry, which grows it, is over).
  if (const engine::Canvas* canvas = engine::FindCanvas(GetGameObject());
      canvas && canvas->Size().y != fittedCanvasHeight) {
    // FitTable stores the new canvas height, so this branch runs once per change; the pending flag
    // carries the table's own height over to a later frame if needed.
    FitTable();
    resizePending = true;
  }
  // A running tween would overwrite a height set now, so the new one waits until both have ended.
  if (resizePending && !contentTween.IsActive() && !entry.IsActive()) {
    resizePending = false;
    if (txtContent && currentArrayIndex > 0) txtContent->sizeDelta.y = FittedContentHeight();
  }
  // Placed after the resize work, which must go on while paging is locked.
  if (!canSwipe || !input) return;
  using engine::Key;
  // If two arrows go down in the same frame, the earlier one in this list wins.
  const std::pair<Key, int> keys[] = {{Key::Up, Directions::UP},
                                      {Key::Down, Directions::DOWN},
                                      {Key::Right, Directions::RIGHT},
                                      {Key::Left, Directions::LEFT}};
  for (const auto& [key, direction] : keys) {
    if (!input->GetKeyDown(key)) continue;
    ShowMore(direction);
    return;  // the request locks the paging
  }
  for (const engine::Touch& touch : input->Touches()) {
    if (touch.phase == engine::TouchPhase::Began) {
      // fingerUpPosition holds the start of the stroke and fingerDownPosition its latest point.
      fingerUpPosition = fingerDownPosition = touch.position;
    } else if (touch.phase == engine::TouchPhase::Moved && !detectSwipeOnlyAfterRelease) {
      fingerDownPosition = touch.position;
      DetectSwipe();
    } else if (touch.phase == engine::TouchPhase::Ended) {
      fingerDownPosition = touch.position;
      DetectSwipe();
    }
    // An accepted swipe has locked paging, so the remaining touches of this frame cannot turn a
    // second page.
    if (!canSwipe) return;
  }
}

void LeaderboardScreenScript::DetectSwipe() {
  const int direction =
      SwipeInputDetector::Classify(fingerUpPosition, fingerDownPosition, minDistanceForSwipe);
  // A move that does not count as a swipe keeps its starting point, so a slow drag can still add
  // up to one.
  if (direction == Directions::TAP) return;
  ShowMore(direction);
  // The next swipe of the same finger is measured from here.
  fingerUpPosition = fingerDownPosition;
}

engine::Routine LeaderboardScreenScript::UnlockPaging() {
  co_await engine::WaitForSeconds{1.5f};
  canSwipe = true;
}

void LeaderboardScreenScript::ShowMore(int direction) {
  // The lock is taken before it is known whether there is a page to turn to, so a request at
  // either end of the list also holds paging for 1.5 s.
  canSwipe = false;
  // An older timer still running would open the new lock too early.
  StopCoroutine(unlock);
  unlock = StartCoroutine(UnlockPaging());
  // The count is saved before it is raised: from 0, three requests save 0, 1 and 2, and the count
  // ends at 3. Once 2 is saved, later showings give no hint and a further request there saves 2
  // again.
  if (controlInstructionShowAt <= 2) {
    if (settings)
      settings->SetInt(Constants::Keys::SHOW_LEADERBOARD_SCREEN_CONTROLS, controlInstructionShowAt);
    ++controlInstructionShowAt;
  }
  const int count = static_cast<int>(Shared::topPlayerScoreList.size());
  if (direction == Directions::UP || direction == Directions::LEFT) {
    // With pages of 10 and 25 scores, page 2 may go on since 20 < 25, and page 3 may not since 30
    // is past the end.
    if (currentArrayIndex * kPageSize < count) StringAppendLogic(true);
  } else if (direction == Directions::DOWN || direction == Directions::RIGHT) {
    // On page 1 this is 0, so the first page is the lower limit.
    if (currentArrayIndex * kPageSize - kPageSize > 0) StringAppendLogic(false);
  }
}

void LeaderboardScreenScript::BtnBackClicked() {
  // Leaving is refused while the camera shakes; the flag clears when the shake completes or the
  // screen is disabled.
  if (isCameraAnimationPlaying) return;
  // Undoes what OnEnable set, and does so even when there is no event manager to change the
  // screen.
  Shared::isMovablePlatform = true;
  if (!uiEventManager) return;
  // The static world is taken down before the change of screen is requested.
  uiEventManager->FireEvent(BuildStaticWorld{.screenId = screenID, .isBuild = false});
  uiEventManager->FireEvent(ShowNewScreen{.newScreenID = S::ACHIEVEMENTS, .currentScreenID = screenID});
}

}  // namespace game
