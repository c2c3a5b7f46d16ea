// A fresh scene and clock per test, stepped by hand with a fixed frame time.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/Log.h"
#include "engine/Scene.h"
#include "engine/Time.h"

namespace TestSupport {

class SceneFixture : public ::testing::Test {
protected:
    SceneFixture() {
        Engine::Time::Reset();
        Engine::Scene::SetActive(&scene);
    }
    ~SceneFixture() override { Engine::Scene::SetActive(nullptr); }

    // Steps `count` frames of `dt` seconds (60 fps by default).
    void StepFrames(int count, float dt = 1.0f / 60.0f) {
        for (int i = 0; i < count; ++i) scene.Step(dt);
    }

    Engine::Scene scene;
};

// Collects log lines while it lives.
class LogCatcher {
public:
    LogCatcher();
    ~LogCatcher();
    LogCatcher(const LogCatcher&) = delete;
    LogCatcher& operator=(const LogCatcher&) = delete;

    const std::vector<std::string>& Lines() const { return lines; }
    bool Contains(const std::string& text) const;
    int Count(const std::string& text) const;
    void Clear() { lines.clear(); }

private:
    std::vector<std::string> lines;
    int id;
};

}  // namespace TestSupport
