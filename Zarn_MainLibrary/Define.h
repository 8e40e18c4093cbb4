#pragma once
// Switches of the build that the framework reads at run time.

class Define {
public:
    // The hot-fix code runs on the ahead-of-time runtime's own interpreter.
    static inline bool RUNTIME_INTERPRETER = true;
    // Running inside the editor.
    static inline bool EDITOR = false;
};
