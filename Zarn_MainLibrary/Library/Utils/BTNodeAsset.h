#pragma once
// Serialized data of a behaviour tree, authored in the editor and read by the game: the asset
// holds the root node; a node has its kind, its children, the script it runs with its
// arguments, and its place in the editor's graph. Nothing here interprets a tree.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "Engine/Json/JsonMapper.h"
#include "Engine/Json/MathJson.h"
#include "Engine/Math/Rect.h"

namespace BehaviorTree {

enum class BTNodeType : int32_t {
    Sequence = 0,
    Selector = 1,
    ActiveSelector = 2,
    WeightSelector = 3,
    Parallel = 4,
    Moniter = 5,
    Action = 10,
    Condition = 11,
    Decorator = 12,
    Filter = 13,
};

} // namespace BehaviorTree

class BTNodeValue {
public:
    bool isRootNode = true;
    BehaviorTree::BTNodeType NodeType = BehaviorTree::BTNodeType::Sequence;
    std::vector<BTNodeValue> childNodeList;
    std::string scriptName;
    std::optional<std::vector<float>> sacriptArgs; // none until the editor gives arguments
    Engine::Rect position{400, 5, 100, 100};
    bool isRelease = false;
    int32_t State = 0;

    ZARN_JSON_FIELDS(BTNodeValue, isRootNode, NodeType, childNodeList, scriptName, sacriptArgs, position, isRelease, State)
};

// A data asset: <path>.asset.json among the resources, loaded with Engine::Resources.
class BTNodeAsset {
public:
    BTNodeValue nodeValue;

    ZARN_JSON_FIELDS(BTNodeAsset, nodeValue)
};
