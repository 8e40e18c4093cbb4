#pragma once
// A Protocol Buffers message as code outside the generated classes sees it: it merges its
// fields from a coded input stream, writes them to a coded output stream, and computes the
// size it will write. The streams are libprotobuf's.
#include <cstdint>
#include <google/protobuf/io/coded_stream.h>

namespace Engine::Protobuf {

using google::protobuf::io::CodedInputStream;
using google::protobuf::io::CodedOutputStream;

class IMessage {
public:
    virtual ~IMessage() = default;
    virtual void MergeFrom(CodedInputStream& input) = 0;
    virtual void WriteTo(CodedOutputStream& output) = 0;
    virtual int32_t CalculateSize() = 0;
};

} // namespace Engine::Protobuf
