// Turns the player's finger into physical lines. Once per frame it reads the first touch,
// converts it into level coordinates, refuses a segment that would pass through an
// obstacle (a red preview shows the refused segment instead), feeds accepted points to
// the current GameLine, and when the finger lifts turns the stroke into a rigid body.
// The end of the first stroke of an attempt starts the pouring ("Flowing").
//
// It also shows the hint: a prepared solution stroke as a grey dashed line with a wide
// invisible trigger band and a pen that traces it; a player stroke that reaches the band
// is replaced by the hint stroke itself, which then becomes solid and costs no ink.
//
// Coordinates: level coordinates are the main camera's world coordinates. (The levels
// were once laid out 49 units to the left of the camera's world; we use one space and
// keep no offset, so hint files hold world points.)
//
// One per scene; Instance is set when it is created. Callers: the flow controller
// (SetIsDrawLineEnable, ShowGuide, StartPrompt, GetAllLineLength, ClearAll), the play view
// (StartPrompt after the hint video, SavePromptLineData from its record button), the
// out-of-bounds obstacle (IsDrawLineEnable, through LevelHooks).
#pragma once

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "engine/Component.h"
#include "engine/Coroutine.h"
#include "engine/Math.h"
#include "engine/Object.h"
#include "engine/physics/PhysicsMaterial2D.h"
#include "engine/render/LineRenderer.h"
#include "engine/render/Material.h"
#include "game/liquid/GameLine.h"

namespace Engine {
class AudioClip;
class AudioSource;
class GameObject;
}  // namespace Engine

namespace Game {

class JsonLinesPrompt;

class DrawLineManager : public Engine::Component {
public:
    static inline Engine::Ref<DrawLineManager> Instance;

    static constexpr const char* PreviewName = "Line";
    static constexpr const char* DashName = "re";
    static constexpr const char* HintColor = "7E7E7E";
    static constexpr const char* ShowLineProcessName = "ShowLineProcess";
    // Screen height the finger offset is given for.
    static constexpr float ReferenceScreenHeight = 1920.0f;
    // lastPoint when there is none.
    static constexpr float NoPoint = 10000.0f;

    // --- set in the scene ---
    // Player lines, the preview line and the hint's dashes.
    std::shared_ptr<Engine::Material> lineMaterial;
    // The hint's hidden collider line.
    std::shared_ptr<Engine::Material> virturMaterual;
    // Every player line (the shop's pen only changes the play view's pen picture).
    Engine::Color lineColor{0.23f, 0.26f, 0.36f, 1};
    // Given to every line body.
    std::shared_ptr<Engine::PhysicsMaterial2D> linePhy = Engine::PhysicsMaterial2D::Make(0.4f, 0.0f, "Line");
    // Drawing effect that follows the pen tip while the finger moves (may be empty).
    Engine::Ref<Engine::GameObject> lineFX;
    // How far above the finger the line is drawn, in pixels of a 1920-pixel-high screen.
    float offsetPiexl = 50;

    // --- the design-time hint recorder ---
    // Off in every normal run. With the --record-hints switch the game passes true and a
    // folder: the play view then shows its record button and SavePromptLineData writes the
    // strokes into the hint layer of the level's Tiled map "map<N>.json" in that folder
    // (the asset folder's levels/ when the folder is empty), leaving the rest of the map
    // as it was. The choice is the run's, held by the game context.
    struct HintRecording {
        bool record = false;
        std::filesystem::path folder;
    };
    static void SetRecordHints(bool record, std::filesystem::path folder = {});
    static bool RecordHints();
    static const std::filesystem::path& RecordFolder();
    // The map file the recorder writes for a map number.
    static std::filesystem::path RecordMapFile(int mapID);
    // A level map is a few kilobytes; a far bigger file is not one.
    static constexpr std::uintmax_t MaxRecordedMapBytes = 16u << 20;
    // Read by the play view when it is built.
    bool IsRecordLinePoint() const { return isRecordLinePoint; }

    // --- interface ---
    bool IsDrawLineEnable() const { return isDrawLineEnable; }
    // Turning drawing off while a stroke is in progress counts that stroke as ink
    // (it joins the finished lines, unfinished); it stays the current stroke.
    void SetIsDrawLineEnable(bool value);

    // The attempt's first call publishes "Event_RefreshGameState" with Flowing.
    void CheckFlowing();
    // A new stroke named with the running counter.
    GameLine* GetLine(std::shared_ptr<Engine::Material> material, Engine::Color color);
    // Ink of the finished lines (ten times their length).
    float GetAllLineLength() const;
    // The ink the attempt has cost so far: the finished lines and the stroke being drawn.
    // Summed like GetAllLineLength, so at the win (when the stroke joins the finished
    // lines) both give the same number. A stroke thrown away for a traced hint costs
    // nothing once the finger lifts.
    float InkUsed() const;
    // Ends the routines, destroys every line and hint stroke, forgets the hint file,
    // hides the preview; the next stroke starts the pouring again. The first stroke of
    // an attempt, as it begins, publishes "Event_OnShowPromptFinger" with false.
    void ClearAll();
    // Shows the next hint stroke and starts the pen animation; false without a hint file
    // or when every stroke is shown. A hint file that cannot be read is logged once (an
    // error naming the file) and counts as none until ClearAll.
    bool StartPrompt();
    // Hint strokes StartPrompt would still show: 0 when every stroke is on screen, -1
    // without a readable hint file (the same reading StartPrompt does).
    int PromptStrokesLeft();
    // Destroys every hint stroke; the pen animation may loop again.
    void StopPrompt();
    // The selected level is a guide level (its "guide" is 1); false without level data.
    bool IsGuideLine() const;
    // StartPrompt on a guide level, otherwise false.
    bool ShowGuide();
    // The hint recorder: one stroke per finished line (see SetRecordHints).
    void SavePromptLineData();
    // Asks for the drawing sound (true: played if not playing already) or stops it.
    void PlayPainBrushSound(bool isPlay);

    // The hint document used by StartPrompt. It is loaded for the selected map when first
    // needed; tools and tests may hand one over (ClearAll forgets it).
    void SetLinePromptData(std::shared_ptr<JsonLinesPrompt> data) {
        linePromptJsonData = std::move(data);
        linePromptUnreadable = false;
    }
    const std::shared_ptr<JsonLinesPrompt>& LinePromptData() const { return linePromptJsonData; }

    // The grey dashed picture of a stroke: short dashes about 0.1 apart under a new
    // empty object, which is returned. newPoints keeps the resampled path.
    Engine::GameObject* SetLine(const std::vector<Engine::Vector2>& points);
    // true: colliders of every hint stroke on; false: off for those not solid yet.
    void SetPromptLineColliderEnable(bool isEnable);

    // Screen pixels (the touch plus the finger offset) to level coordinates.
    static Engine::Vector2 LevelPoint(Engine::Vector2 touchPoint);
    // A level point to the UI root's coordinates (the pen animation's events).
    static Engine::Vector2 LevelToUIPoint(Engine::Vector2 levelPoint);

    // --- state, read by the play view, tools and tests ---
    const std::vector<Engine::Ref<GameLine>>& ListLine() const { return listLine; }
    const std::vector<Engine::Ref<GameLine>>& ListPromptLine() const { return listPromptLine; }
    GameLine* CurrentLine() const { return currentLineRenderer.Get(); }
    int PromptLineIndex() const { return promptLineIndex; }
    const std::vector<Engine::Vector2>& NewPoints() const { return newPoints; }
    Engine::LineRenderer* PreviewLine() const { return lineRenderer.Get(); }
    Engine::Vector2 LastPoint() const { return lastPoint; }
    Engine::Vector3 OffsetTouchPos() const { return offsetTouchPos; }
    bool IsFirstDrawLine() const { return isFirstDrawLine; }
    bool IsCollider() const { return isCollider; }
    bool IsTouchUI() const { return isTouchUI; }
    bool IsTriggerPromptLine() const { return isTriggerPromptLine; }
    bool IsOperaPaint() const { return isOperaPaint; }
    bool StopHolding() const { return stopHolding; }
    bool IsSoundPlaying() const { return isSoundPlaying; }
    bool IsShowLineProcessRunning() const { return showLineProcess.IsRunning(); }
    int LineCounter() const { return indexxx; }

    void Awake() override;
    void Start() override;
    void Update() override;
    void OnDestroy() override;

private:
    void OnTouchStart(Engine::Vector2 raw);
    void OnTouchMove(Engine::Vector2 raw);
    void OnTouchEnd();
    // Whether the segment lastPoint -> p is blocked (also notes a hint band met).
    bool SegmentBlocked(Engine::Vector2 p);
    void ShowPreview(Engine::Vector2 from, Engine::Vector2 to);
    void HidePreview();
    // The strokes of the hint document, loaded and decoded on first use; nullptr
    // without a readable one.
    const std::vector<std::vector<Engine::Vector2>>* PromptStrokes();
    void ShowPromptLine();
    void PromptLineAddRigidbody();
    void EndRoutines();
    Engine::Coroutine ShowLineProcess();
    Engine::Coroutine SoundEnds(float seconds);

    bool isRecordLinePoint = false;
    std::vector<Engine::Ref<GameLine>> listLine;
    Engine::Ref<GameLine> currentLineRenderer;
    std::vector<Engine::Ref<GameLine>> listPromptLine;
    int promptLineIndex = 0;
    std::shared_ptr<JsonLinesPrompt> linePromptJsonData;
    // The selected map's hint file was tried and cannot be read: not tried again until
    // ClearAll, so a start that asks twice says it once.
    bool linePromptUnreadable = false;
    std::vector<Engine::Vector2> newPoints;
    bool isDrawLineEnable = false;
    bool isFirstDrawLine = true;
    bool isFirstStroke = true;  // no stroke has begun in this attempt
    bool isFirstPoint = true;
    bool isCollider = false;
    bool isTouchUI = false;
    bool isTriggerPromptLine = false;
    bool stopHolding = true;
    bool isOperaPaint = true;
    Engine::Vector2 lastPoint{NoPoint, NoPoint};
    Engine::Vector3 offsetTouchPos;
    Engine::Ref<Engine::LineRenderer> lineRenderer;
    int indexxx = 0;
    Engine::CoroutineHandle showLineProcess;

    std::shared_ptr<Engine::AudioClip> clip;
    bool isSoundPlaying = false;
    Engine::Ref<Engine::AudioSource> audioSource;
    Engine::CoroutineHandle soundEnds;
};

}  // namespace Game
