/*
 * Turns the first finger's touch into ink lines, shows hint strokes to trace, adds up the ink used
 * and writes recorded strokes into the level's map. Update drives a stroke: its start resets the
 * state, moves test each segment before adding it, and its end keeps or destroys the line.
 * lastPoint, isCollider and currentLineRenderer carry the stroke from frame to frame, while
 * listLine holds the kept lines and listPromptLine the hints. Hints come from one cached document,
 * and tracing one makes it solid and shows the next. Other parts of the game follow along through
 * published events.
 */
#include "game/liquid/DrawLineManager.h"

#include <algorithm>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <system_error>

#include "engine/ComponentRegistry.h"
#include "engine/GameObject.h"
#include "engine/Log.h"
#include "engine/Scene.h"
#include "engine/Screen.h"
#include "engine/Transform.h"
#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioSource.h"
#include "engine/input/Input.h"
#include "engine/physics/Collider2D.h"
#include "engine/physics/Physics2D.h"
#include "engine/physics/PhysicsFields.h"
#include "engine/render/Camera.h"
#include "game/core/EventDispatcher.h"
#include "game/core/EventNameList.h"
#include "game/core/GameConfigs.h"
#include "game/core/GameContext.h"
#include "game/core/Palette.h"
#include "game/data/AssetsMgr.h"
#include "game/data/CommonTools.h"
#include "game/data/DataModuleManager.h"
#include "game/data/JsonTools.h"
#include "game/data/LevelDataModule.h"
#include "game/data/PlaySoundManager.h"
#include "game/level/JsonControl.h"
#include "game/level/JsonLinesPrompt.h"
#include "game/level/LevelHooks.h"
#include "game/level/MapControl.h"
#include "game/level/TiledLevelMap.h"
#include "game/liquid/LiquidHooks.h"

namespace Game {
namespace {

constexpr const char* CupRimName = "top";
constexpr const char* CupZoneName = "area";
constexpr const char* ParticleTag = "DynamicParticle";

// The angle between two directions in degrees, 0 when either has no length.
float Angle(Engine::Vector2 a, Engine::Vector2 b) {
    const float denominator = std::sqrt(a.SqrMagnitude() * b.SqrMagnitude());
    if (denominator < 1e-15f) return 0;
    // Rounding can push the quotient just past 1, where acos would return NaN.
    const float cosine = std::clamp(Engine::Vector2::Dot(a, b) / denominator, -1.0f, 1.0f);
    return std::acos(cosine) * Engine::Rad2Deg;
}

Engine::Vector2 Towards(Engine::Vector2 from, Engine::Vector2 to, float length) {
    return from + (to - from).Normalized() * length;
}

std::shared_ptr<Engine::Material> ReadMaterialField(Engine::FieldReader& f, std::string_view key,
                                                    std::shared_ptr<Engine::Material> fallback) {
    const nlohmann::json* raw = f.Raw(key);
    if (!raw) return fallback;
    if (raw->is_string()) return Engine::Material::Load(raw->get<std::string>());
    if (!raw->is_object()) f.Fail(key, "expected a material path or a material object");
    try {
        return Engine::Material::FromJson(*raw, f.Where() + ": " + std::string(key));
    } catch (const std::runtime_error& e) {
        // Nothing is returned after this call, so the function relies on Fail not coming back.
        f.Fail(key, e.what());
    }
}

void Publish(std::string_view name, const EventData& data = {}) { EventDispatcher::Instance().InvokeTrigger(name, data); }

}  // namespace

// The setting lives in the context, so a drawer created later picks it up in Awake; one that
// already exists is told directly.
void DrawLineManager::SetRecordHints(bool record, std::filesystem::path folder) {
    GameContext::Current().hintRecording = {record, std::move(folder)};
    if (DrawLineManager* drawer = Instance.Get()) drawer->isRecordLinePoint = record;
}

bool DrawLineManager::RecordHints() { return GameContext::Current().hintRecording.record; }
const std::filesystem::path& DrawLineManager::RecordFolder() { return GameContext::Current().hintRecording.folder; }

void DrawLineManager::Awake() {
    Instance = this;
    Engine::GameObject* child = Engine::GameObject::Create(PreviewName, transform());
    auto* preview = child->AddComponent<Engine::LineRenderer>();
    preview->material = lineMaterial;
    preview->SetWidth(GameConfigs::PaintBrush_Width);
    preview->SetColor(Palette::CoralDeep);  // a refused segment: the palette's warning red
    preview->SetPositionCount(2);
    preview->useWorldSpace = false;
    preview->SetEnabled(false);
    lineRenderer = preview;
    // Recording hint files is a design-time tool: off unless the game was started for it.
    isRecordLinePoint = RecordHints();
    // The hook looks the drawer up on each call instead of capturing this one, so it answers false
    // once OnDestroy has cleared Instance.
    LevelHooks::Instance().isDrawLineEnable = [] {
        DrawLineManager* drawer = Instance.Get();
        return drawer && drawer->IsDrawLineEnable();
    };
}

void DrawLineManager::Start() {
    // The offset is given for a screen of the reference height, so a screen twice as high doubles
    // it and the drawing point keeps the same relative distance from the finger.
    offsetTouchPos = {0, offsetPiexl * static_cast<float>(Engine::Screen::height) / ReferenceScreenHeight, 0};
    // A drawer made in code gets its material after creation.
    if (lineRenderer && !lineRenderer->material) lineRenderer->material = lineMaterial;
}

void DrawLineManager::OnDestroy() {
    // If a newer drawer has taken Instance in its own Awake, the end of the older one must not
    // clear it.
    if (Instance.Get() == this) Instance.Reset();
}

void DrawLineManager::SetIsDrawLineEnable(bool value) {
    isDrawLineEnable = value;
    if (value) return;
    // A stroke cut short (the level was won with the finger down) still costs its ink.
    // Counted once, however often drawing is switched off.
    GameLine* current = currentLineRenderer.Get();
    // The line also stays in currentLineRenderer, which is why InkUsed searches listLine before
    // adding the current line.
    if (current && current->Renderer() &&
        std::find(listLine.begin(), listLine.end(), Engine::Ref<GameLine>(current)) == listLine.end())
        listLine.emplace_back(current);
}

Engine::Vector2 DrawLineManager::LevelPoint(Engine::Vector2 touchPoint) {
    // Level coordinates are the camera's world coordinates: no offset is added.
    Engine::Camera* camera = Engine::Camera::main();
    if (!camera) return touchPoint;
    const Engine::Vector3 world = camera->ScreenToWorldPoint({touchPoint.x, touchPoint.y, 0});
    return {world.x, world.y};
}

Engine::Vector2 DrawLineManager::LevelToUIPoint(Engine::Vector2 levelPoint) {
    // Hint points are level points, which are world points (no offset of 49 units).
    Engine::Camera* camera = Engine::Camera::main();
    Engine::Vector2 screen = levelPoint;
    if (camera) {
        const Engine::Vector3 pixels = camera->WorldToScreenPoint({levelPoint.x, levelPoint.y, 0});
        screen = {pixels.x, pixels.y};
    }
    return LiquidHooks::ScreenToUIPoint(screen);
}

void DrawLineManager::Update() {
    if (!isDrawLineEnable) return;
    if (Engine::Input::touchCount() == 0) return;
    const Engine::Touch touch = Engine::Input::GetTouch(0);
    if (touch.phase == Engine::TouchPhase::Began) {
        // A touch that begins on the UI belongs to it until it ends: the flag makes OnTouchMove
        // and OnTouchEnd return at once, and only a touch that starts elsewhere clears it.
        if (LiquidHooks::IsTouchOverUI(touch.fingerId)) {
            isTouchUI = true;
            return;
        }
        OnTouchStart(touch.position);
    }
    if (touch.phase == Engine::TouchPhase::Moved && !stopHolding) OnTouchMove(touch.position);
    // The line is created by the first move, so a tap without movement stops here and OnTouchEnd
    // does not run for it.
    if (!currentLineRenderer) return;
    // A cancelled touch (the system took the finger) ends the stroke like a lift: left
    // open, the next stroke would carry on from it with a segment nobody tested.
    const bool over = touch.phase == Engine::TouchPhase::Ended || touch.phase == Engine::TouchPhase::Canceled;
    if (over && !stopHolding) OnTouchEnd();
}

void DrawLineManager::OnTouchStart(Engine::Vector2 raw) {
    const Engine::Vector2 touchPoint = raw + Engine::Vector2(offsetTouchPos);
    isTouchUI = false;
    // ShowLineProcess reads this flag between strokes. Stopping the coroutine below ends the pen
    // at once instead of after its current stroke.
    isOperaPaint = false;
    isFirstPoint = true;
    if (showLineProcess.IsRunning()) StopCoroutine(showLineProcess);
    showLineProcess = {};
    isTriggerPromptLine = false;
    // The hint bands must be hittable while the finger draws, or SegmentBlocked could not notice
    // that one is being traced. OnTouchEnd switches the untraced ones off again.
    SetPromptLineColliderEnable(true);
    isCollider = false;
    stopHolding = false;
    // The pointing finger invites the attempt's first stroke: it goes as that stroke begins.
    if (isFirstStroke) {
        isFirstStroke = false;
        Publish(EventNameList::Event_OnShowPromptFinger, false);
    }
    Publish(EventNameList::Event_StartTouch, LiquidHooks::ScreenToUIPoint(touchPoint));
    lastPoint = LevelPoint(touchPoint);
}

// Casts a ray from the last accepted point to p and leaves the answer in isCollider too, which
// OnTouchMove reads afterwards. The first hit that is not exempt decides, and the hits after it
// are not looked at.
bool DrawLineManager::SegmentBlocked(Engine::Vector2 p) {
    const Engine::Vector2 delta = p - lastPoint;
    const float distance = delta.Magnitude();
    isCollider = false;
    // A segment without length blocks nothing, and leaving here avoids dividing by zero below.
    if (distance <= 0) return false;
    const auto hits = Engine::Physics2D::RaycastAll(lastPoint, delta / distance, distance);
    for (const Engine::RaycastHit2D& hit : hits) {
        Engine::Collider2D* collider = hit.collider.Get();
        // Noted whether or not the band blocks, and kept until the next touch starts, because
        // OnTouchEnd uses it to tell a traced hint from an ordinary stroke.
        if (collider && collider->gameObject()->CompareTag(GameLine::PromptLineTag)) isTriggerPromptLine = true;
        if (!collider) continue;
        const Engine::GameObject* other = collider->gameObject();
        // The cups' rim and counting zone and the liquid itself may be drawn across.
        if (other->Name() == CupRimName || other->Name() == CupZoneName || other->CompareTag(ParticleTag)) continue;
        isCollider = true;
        if (other->CompareTag(GameLine::PromptLineTag)) {
            // A hint band lets the stroke through until that hint has been traced.
            const GameLine* latest = listPromptLine.empty() ? nullptr : listPromptLine.back().Get();
            if (!latest || !latest->IsPromptLineMove()) isCollider = false;
        }
        break;
    }
    return isCollider;
}

void DrawLineManager::ShowPreview(Engine::Vector2 from, Engine::Vector2 to) {
    Engine::LineRenderer* preview = lineRenderer.Get();
    if (!preview) return;
    // Awake set the preview to local space, so the world points are converted before they are
    // stored.
    const Engine::Transform* space = preview->transform();
    preview->SetPositionCount(2);
    preview->SetPosition(0, space->InverseTransformPoint({from.x, from.y, 0}));
    preview->SetPosition(1, space->InverseTransformPoint({to.x, to.y, 0}));
    preview->SetEnabled(true);
}

void DrawLineManager::HidePreview() {
    if (lineRenderer) lineRenderer->SetEnabled(false);
}

void DrawLineManager::OnTouchMove(Engine::Vector2 raw) {
    if (isTouchUI) return;
    const Engine::Vector2 touchPoint = raw + Engine::Vector2(offsetTouchPos);
    if (!currentLineRenderer) currentLineRenderer = GetLine(lineMaterial, lineColor);
    const Engine::Vector2 p = LevelPoint(touchPoint);
    if (Engine::GameObject* fx = lineFX.Get()) {
        // The effect keeps its own z, so following the finger does not change its depth.
        const float z = fx->transform()->Position().z;
        fx->transform()->SetPosition({p.x, p.y, z});
        fx->SetActive(true);
    }
    // OnTouchEnd leaves NoPoint behind. A move that finds it tests and draws no segment.
    const bool hasLast = lastPoint.x != NoPoint && lastPoint.y != NoPoint;
    if (hasLast) {
        if (p != lastPoint) {
            // Take a stroke under way at (0, 0) with a wall at x = 1. A finger at (2, 0) is
            // refused, so lastPoint stays and the preview spans the whole way. When the finger
            // then reaches (0.5, 0.5), the test starts from (0, 0) again, and that point joins the
            // line if the way is clear.
            if (SegmentBlocked(p)) {
                ShowPreview(lastPoint, p);
            } else {
                HidePreview();
                if (GameLine* line = currentLineRenderer.Get()) line->OnDrawing(p, false);
                // From the first accepted point on, a blocked stroke holds its place instead of
                // letting its start move with the finger.
                isFirstPoint = false;
            }
        }
        Publish(EventNameList::Event_TouchPosition, LiquidHooks::ScreenToUIPoint(touchPoint));
    }
    // A blocked stroke waits at its last accepted point while the preview follows the
    // finger; a stroke that has not started yet moves its start with the finger.
    if (!isCollider || isFirstPoint) lastPoint = p;
}

void DrawLineManager::OnTouchEnd() {
    if (isTouchUI) return;
    lastPoint = {NoPoint, NoPoint};
    HidePreview();
    if (Engine::GameObject* fx = lineFX.Get()) fx->SetActive(false);

    Engine::Ref<GameLine> line = currentLineRenderer;
    // A line with at least one collider is a real stroke and may start the flow; a shorter one is
    // destroyed below without starting it.
    if (line && line->GetColliderCount() >= 1) CheckFlowing();
    if (isTriggerPromptLine) {
        CheckFlowing();
        // The player's tracing line is thrown away and never enters listLine, so it costs no ink;
        // the hint itself becomes the solid line. Destroying it at once means it is gone before
        // Event_EndTouch is published.
        if (line) Engine::DestroyImmediate(line->gameObject());
        PromptLineAddRigidbody();
    } else {
        SetPromptLineColliderEnable(false);
        if (line) {
            if (line->GetColliderCount() == 0) {
                Engine::DestroyImmediate(line->gameObject());
            } else {
                line->OnDrawEnd();
                listLine.push_back(line);
            }
        }
    }
    currentLineRenderer.Reset();
    // Announced once the stroke is settled (kept, or thrown away for a traced hint), so
    // the play view reads what the stroke really cost.
    Publish(EventNameList::Event_EndTouch);
}

void DrawLineManager::CheckFlowing() {
    if (isFirstDrawLine) {
        // Cleared before publishing, so a handler that leads back here does not announce the state
        // twice. ClearAll sets it again for the next attempt.
        isFirstDrawLine = false;
        Publish(EventNameList::Event_RefreshGameState, GameState::Flowing);
    }
    isFirstDrawLine = false;
}

GameLine* DrawLineManager::GetLine(std::shared_ptr<Engine::Material> material, Engine::Color color) {
    GameLine* line = GameLine::Create(std::move(material), color);
    line->gameObject()->SetName(std::to_string(indexxx));
    // ClearAll does not reset this counter, so line names keep rising from one attempt to the
    // next.
    ++indexxx;
    return line;
}

float DrawLineManager::GetAllLineLength() const {
    float total = 0;
    for (const auto& line : listLine) {
        // Entries whose line has been destroyed count as nothing.
        if (line) total += line->LineLength();
    }
    return total;
}

float DrawLineManager::InkUsed() const {
    float total = GetAllLineLength();
    const GameLine* current = currentLineRenderer.Get();
    // With kept lines of 3 and 2 and a current one of 1.5 the result is 6.5. If
    // SetIsDrawLineEnable has already listed the current line, it is in the total and must not be
    // added again.
    if (current && std::find(listLine.begin(), listLine.end(), currentLineRenderer) == listLine.end())
        total += current->LineLength();
    return total;
}

void DrawLineManager::EndRoutines() {
    StopAllCoroutines();
    showLineProcess = {};
    soundEnds = {};
    // A stopped SoundEnds can no longer lower this flag, and PlayPainBrushSound would then refuse
    // to start the sound again.
    isSoundPlaying = false;
}

void DrawLineManager::ClearAll() {
    // The routines stop first, so the pen animation does not run on into the reset state.
    EndRoutines();
    for (auto& line : listLine) {
        if (line) Engine::Destroy(line->gameObject());
    }
    listLine.clear();
    StopPrompt();
    isFirstDrawLine = true;
    isFirstStroke = true;
    isOperaPaint = true;
    promptLineIndex = 0;
    // Forgetting the document makes the next request load the one for the map selected then, and
    // clearing the flag below gives a hint that failed before another try.
    linePromptJsonData.reset();
    linePromptUnreadable = false;
    HidePreview();
}

// Loads the document on first use. The pointer leads into it, so it must not be held once ClearAll
// can have dropped it. Null means there is no hint or it could not be read.
const std::vector<std::vector<Engine::Vector2>>* DrawLineManager::PromptStrokes() {
    if (linePromptUnreadable) return nullptr;
    try {
        if (!linePromptJsonData) linePromptJsonData = JsonControl::Instance().GetLinePrompt(MapControl::MapID());
        return linePromptJsonData ? &linePromptJsonData->Data() : nullptr;
    } catch (const JsonFormatError& error) {
        // A broken hint must not cost the level its start (the caller is the level's
        // start inside the fade): it is said once and the level is played without it.
        Engine::Log::Error(std::string("DrawLineManager: ") + error.what() + "; the level is played without its hint");
        linePromptJsonData.reset();
        linePromptUnreadable = true;
        return nullptr;
    }
}

int DrawLineManager::PromptStrokesLeft() {
    const auto* strokes = PromptStrokes();
    // -1 says that there is no usable hint, while 0 says that all its strokes have been shown.
    // With three strokes and one shown the answer is 2.
    if (!strokes) return -1;
    return std::max(0, static_cast<int>(strokes->size()) - promptLineIndex);
}

bool DrawLineManager::StartPrompt() {
    const auto* strokes = PromptStrokes();
    if (!strokes || promptLineIndex >= static_cast<int>(strokes->size())) return false;
    ShowPromptLine();
    // One pen animation at a time, whatever number of strokes is shown.
    if (showLineProcess.IsRunning()) StopCoroutine(showLineProcess);
    showLineProcess = StartCoroutine(ShowLineProcess());
    return true;
}

// Needs a loaded document and a promptLineIndex within it; StartPrompt checks both before calling.
// It builds the real line, hides it behind the dashes and moves the index on.
void DrawLineManager::ShowPromptLine() {
    // Copied: the document may be forgotten while the stroke is built.
    const std::vector<Engine::Vector2> points = linePromptJsonData->Data()[static_cast<std::size_t>(promptLineIndex)];
    Engine::GameObject* dashes = SetLine(points);
    GameLine* hint = GetLine(virturMaterual, CommonTools::StringToColor(HintColor));
    // Hint files hold level points, which are world points here.
    for (const Engine::Vector2& point : points) hint->OnDrawing(point, true);
    listPromptLine.emplace_back(hint);
    hint->ChangeLineColliderSize(GameConfigs::PaintBrush_Width_PromptScale);
    // As a trigger the band can be detected without acting as a solid body. PromptLineAddRigidbody
    // undoes this and the size above once the hint is traced.
    hint->ChangeLineColliderTrigger(true);
    if (Engine::LineRenderer* renderer = hint->Renderer()) renderer->SetEnabled(false);
    dashes->transform()->SetParent(hint->transform(), true);
    hint->virPromtLine = dashes;
    ++promptLineIndex;
}

// Resamples the path into newPoints at steps of about 0.1, then makes each pair of points a dash
// and leaves the stretch between pairs as a gap. For points at 0, 0.35 and 0.7 on a straight line
// it stores 0, 0.1, 0.2 and 0.35, which gives dashes from 0 to 0.1 and from 0.2 to 0.35.
Engine::GameObject* DrawLineManager::SetLine(const std::vector<Engine::Vector2>& points) {
    Engine::GameObject* root = Engine::GameObject::Create("GameObject");
    newPoints.clear();
    if (points.empty()) return root;
    newPoints.push_back(points.front());
    // The loop's bound also keeps points[i + 1] in range. With fewer than three points it does not
    // run, and a single stored point makes no dash.
    const std::size_t count = points.size();
    // The stroke's last point is never examined.
    for (std::size_t i = 1; i + 1 < count;) {
        const Engine::Vector2 last = newPoints.back();
        const float d = Engine::Vector2::Distance(last, points[i]);
        if (d >= 0.1f && d <= 0.16f) {
            newPoints.push_back(points[i]);
            ++i;
        } else if (d > 0.16f) {
            // Too far: step 0.1 towards it and look at the same point again.
            newPoints.push_back(Towards(last, points[i], 0.1f));
        } else {
            // Too close: keep the step only where the path runs on straight. A point lying
            // on the last step gives no direction to step in and would only add a dash of
            // no length, which swaps dashes and gaps from there on: it is dropped.
            if (d > 0 && Angle(points[i] - last, points[i + 1] - points[i]) <= 15.0f)
                newPoints.push_back(Towards(last, points[i], 0.1f));
            // The point is used up either way. With the last step at 0 and a point at 0.06, a
            // straight path stores 0.1, while a right-angled turn stores nothing.
            ++i;
        }
    }
    // A last point without a partner is left out: five points give two dashes.
    for (std::size_t j = 0; j + 1 < newPoints.size(); j += 2) {
        Engine::GameObject* dash = Engine::GameObject::Create(DashName, root->transform());
        auto* renderer = dash->AddComponent<Engine::LineRenderer>();
        renderer->material = lineMaterial;
        renderer->SetColor(Engine::Color::Black());
        renderer->SetWidth(GameConfigs::PaintBrush_Width);
        renderer->SetPositionCount(2);
        renderer->SetPosition(0, {newPoints[j].x, newPoints[j].y, 0});
        renderer->SetPosition(1, {newPoints[j + 1].x, newPoints[j + 1].y, 0});
    }
    return root;
}

void DrawLineManager::SetPromptLineColliderEnable(bool isEnable) {
    for (auto& hint : listPromptLine) {
        if (!hint) continue;
        if (isEnable) {
            // Switching on covers every hint, but switching off spares the traced ones, which are
            // solid lines by then and must keep their colliders.
            hint->SetBoxColliderEnable(true);
        } else if (!hint->IsPromptLineMove()) {
            hint->SetBoxColliderEnable(false);
        }
    }
}

void DrawLineManager::PromptLineAddRigidbody() {
    // ShowPromptLine has already moved the index past the hint on display, hence the minus one.
    // StopPrompt empties the list without touching the index, so the range has to be checked.
    const int latest = promptLineIndex - 1;
    if (latest >= 0 && latest < static_cast<int>(listPromptLine.size())) {
        GameLine* hint = listPromptLine[static_cast<std::size_t>(latest)].Get();
        // A hint is converted only once, so tracing the last one again does not give it a second
        // rigidbody.
        if (hint && !hint->IsPromptLineMove()) {
            hint->ChangeLineColliderSize(1);
            hint->ChangeLineColliderTrigger(false);
            hint->SetColor(lineColor);
            hint->SetIsPromptLineMove(true);
            hint->AddRigidbody();
            if (Engine::LineRenderer* renderer = hint->Renderer()) renderer->SetEnabled(true);
            if (Engine::GameObject* dashes = hint->virPromtLine.Get()) Engine::Destroy(dashes);
            hint->virPromtLine.Reset();
        }
    }
    // Shows the next stroke, or does nothing when all have been shown.
    StartPrompt();
}

void DrawLineManager::StopPrompt() {
    isOperaPaint = true;
    for (auto& hint : listPromptLine) {
        if (hint) Engine::Destroy(hint->gameObject());
    }
    // promptLineIndex is kept, so a later StartPrompt goes on with the following stroke. Only
    // ClearAll goes back to the first.
    listPromptLine.clear();
}

bool DrawLineManager::IsGuideLine() const {
    const auto levels = DataModuleManager::Instance().GetDataModule<LevelDataModule>();
    const auto level = levels ? levels->GetSelectLevelData() : nullptr;
    return level && level->Data().guide() == 1;
}

bool DrawLineManager::ShowGuide() { return IsGuideLine() ? StartPrompt() : false; }

std::filesystem::path DrawLineManager::RecordMapFile(int mapID) {
    // The map number is a number, so the file name cannot leave the folder.
    const std::string name = "map" + std::to_string(mapID) + ".json";
    const std::filesystem::path& folder = RecordFolder();
    return folder.empty() ? JsonBase::DataFolder() / "levels" / name : folder / name;
}

void DrawLineManager::SavePromptLineData() {
    if (!isRecordLinePoint) return;
    std::vector<std::vector<Engine::Vector2>> strokes;
    for (const auto& line : listLine) {
        if (!line || !line->Renderer()) continue;
        std::vector<Engine::Vector2>& points = strokes.emplace_back();
        for (const Engine::Vector3& p : line->Renderer()->Positions()) points.emplace_back(p.x, p.y);
    }
    // The strokes go into the level's own map, so the designer sees them in the editor and
    // the next build makes the hint file from them.
    const std::filesystem::path file = RecordMapFile(MapControl::MapID());
    std::error_code ec;
    // Asking for the size both proves that the map exists and bounds what is read into memory
    // below.
    const std::uintmax_t size = std::filesystem::file_size(file, ec);
    if (ec) {
        Engine::Log::Error("Hint recorder: no level map " + file.string());
        return;
    }
    if (size > MaxRecordedMapBytes) {
        Engine::Log::Error("Hint recorder: the level map " + file.string() + " is too large");
        return;
    }
    std::string text;
    {
        std::ifstream in(file, std::ios::binary);
        std::stringstream buffer;
        buffer << in.rdbuf();
        text = buffer.str();
    }
    try {
        nlohmann::json map = TiledLevelMap::Parse(text, file.string());
        TiledLevelMap::SetHintStrokes(map, strokes, file.string());
        text = TiledLevelMap::Dump(map);
    } catch (const JsonFormatError& error) {
        Engine::Log::Error(std::string("Hint recorder: ") + error.what());
        return;
    }
    // Written beside the target and renamed, so a failed write leaves the old map.
    const std::filesystem::path partial = file.string() + ".partial";
    {
        // The block closes the stream before the rename, since some platforms refuse to rename an
        // open file. Binary mode keeps the line breaks as Dump wrote them.
        std::ofstream out(partial, std::ios::binary | std::ios::trunc);
        out << text;
        if (!out) {
            Engine::Log::Error("Hint recorder: cannot write " + partial.string());
            return;
        }
    }
    std::filesystem::rename(partial, file, ec);
    if (ec) {
        std::filesystem::remove(partial, ec);
        Engine::Log::Error("Hint recorder: cannot write " + file.string());
        return;
    }
    Engine::Log::Info("Hint recorder: " + std::to_string(strokes.size()) + " strokes written to " + file.string());
}

void DrawLineManager::PlayPainBrushSound(bool isPlay) {
    PlaySoundManager* player = PlaySoundManager::Instance.Get();
    if (!isPlay) {
        if (audioSource) {
            if (player) {
                player->DestroyAudio(audioSource);
            } else {
                // Without a sound manager there is nobody to hand the source back to, so it is
                // destroyed here.
                Engine::DestroyImmediate(audioSource.Get());
            }
        }
        audioSource.Reset();
        isSoundPlaying = false;
        // A timer left running would lower isSoundPlaying in the middle of the next sound and let
        // a second one start over it.
        if (soundEnds.IsRunning()) StopCoroutine(soundEnds);
        soundEnds = {};
        return;
    }
    if (!clip && player) clip = player->GetClip(AssetsMgr::PaintBrush);
    // Repeated calls during a stroke are harmless: they return here until SoundEnds lowers the
    // flag after the clip's length, and the next call then starts the sound again.
    if (isSoundPlaying || !clip || !player) return;
    isSoundPlaying = true;
    audioSource = player->PlayAudio(clip, 1.0f);
    soundEnds = StartCoroutine(SoundEnds(clip->length()));
}

Engine::Coroutine DrawLineManager::SoundEnds(float seconds) {
    co_await Engine::WaitForSeconds(seconds);
    isSoundPlaying = false;
}

Engine::Coroutine DrawLineManager::ShowLineProcess() {
    std::uniform_real_distribution<float> rock(0.0f, 1.0f);
    while (true) {
        // The document is fetched anew each round, so the animation ends once ClearAll has dropped
        // it. The local pointer and the copy below outlive the waits in between, during which the
        // member may be reset.
        const std::shared_ptr<JsonLinesPrompt> document = linePromptJsonData;
        if (!document) co_return;
        const std::vector<std::vector<Engine::Vector2>> strokes = document->Data();
        for (const auto& stroke : strokes) {
            if (!isOperaPaint) break;
            if (stroke.size() < 2) continue;
            Publish(EventNameList::Event_StartTouch, LevelToUIPoint(stroke.front()));
            float t = 0.02f;
            while (true) {
                // The pen runs straight from the stroke's first point to its last, whatever lies
                // between, in about fifty frames. The cap at 1 makes the final position land
                // exactly on the end.
                const Engine::Vector2 position = Engine::Vector2::Lerp(stroke.front(), stroke.back(), std::min(t, 1.0f));
                Publish(EventNameList::Event_TouchPosition, LevelToUIPoint(position));
                Publish(EventNameList::Event_RotatePaint, rock(CommonTools::Random()));
                co_await Engine::NextFrame();
                // Tested after the wait, so the end position gets a frame of its own.
                if (t > 1.0f) break;
                t += 0.02f;
            }
        }
        if (!isOperaPaint) co_return;
        // The value true sets this announcement apart from the one OnTouchEnd makes without data.
        Publish(EventNameList::Event_EndTouch, true);
        co_await Engine::WaitForSeconds(0.5f);
    }
}

INKBLOOM_REGISTER_COMPONENT(DrawLineManager, [](DrawLineManager& c, Engine::FieldReader& f) {
    // The current values are passed as fallbacks, so a material missing from the data leaves the
    // drawer's own in place.
    c.lineMaterial = ReadMaterialField(f, "lineMaterial", c.lineMaterial);
    c.virturMaterual = ReadMaterialField(f, "virturMaterual", c.virturMaterual);
    c.lineColor = f.ColorValue("lineColor", c.lineColor);
    if (auto material = Engine::PhysicsFields::ReadMaterial(f, "linePhy")) c.linePhy = std::move(material);
    f.ObjectReference("lineFX", [&c](Engine::GameObject* fx) { c.lineFX = fx; });
    c.offsetPiexl = f.Float("offsetPiexl", c.offsetPiexl);
});

}  // namespace Game
