# The private channel between the effect and its editor process: the message
# records, the socket calls both sides make, where their descriptors go, and
# the shared-memory layout. Standard C++ and the system's calls only, so that
# both the effect, which links no toolkit, and the editor process can link it.
add_library(swivelo_editor_channel STATIC
  wrapper/channel/ChannelSocket.cpp
  wrapper/channel/EditorMessage.cpp
  wrapper/channel/HighDescriptor.cpp
  wrapper/channel/SharedEditorState.cpp)
target_include_directories(swivelo_editor_channel PUBLIC ${CMAKE_CURRENT_SOURCE_DIR})
