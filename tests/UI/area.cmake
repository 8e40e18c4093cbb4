# The localised labels ask the sample game's code for their texts.
zarn_test_with_sample_game(test_UI)
