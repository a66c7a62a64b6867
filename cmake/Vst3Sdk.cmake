# The VST3 SDK's interface headers that JUCE carries, for programs that ask a
# hosted bundle's processor something directly (its latency):
#   qx_use_vst3_sdk_headers(<target>)
function(qx_use_vst3_sdk_headers target)
  get_target_property(includes juce::juce_audio_processors INTERFACE_INCLUDE_DIRECTORIES)
  foreach(dir IN LISTS includes)
    if(EXISTS "${dir}/juce_audio_processors/format_types/VST3_SDK")
      target_include_directories(${target} SYSTEM PRIVATE "${dir}/juce_audio_processors/format_types/VST3_SDK")
    endif()
  endforeach()
endfunction()
