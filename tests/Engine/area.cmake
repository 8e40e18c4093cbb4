# The engine's own suite links the engine alone.
set(ZARN_TEST_LIBRARY zarnengine)
