#include <gtest/gtest.h>

#include <string>

#include "app/ScriptedInput.h"

TEST(ScriptedKey, TakesLettersDigitsAndEverySdlName) {
    for (const char* text : {"m@1", "M@0.5", "q@2", "x@3", "3@4", "Left Shift@1"}) {
        app::ScriptedEvent e;
        std::string error;
        EXPECT_TRUE(app::parseScriptedEvent(app::ScriptedEvent::Kind::Key, text, e, error)) << text << ": " << error;
    }
    app::ScriptedEvent e;
    std::string error;
    EXPECT_FALSE(app::parseScriptedEvent(app::ScriptedEvent::Kind::Key, "Hyper@1", e, error));
    EXPECT_NE(error.find("Hyper"), std::string::npos);
}
