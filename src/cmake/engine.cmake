# The engine: the per-instance services, the graph framework and the node
# library, and the FFT adapter. It links nothing of the GUI toolkit, not even
# its base library (texts are UTF-8 std::string), so a host that loads the
# effect maps none of it and the engine's tests need no display; it links
# neither the VST layer nor the product.

add_library(swivelo_assert STATIC
  shared/HxAssert.cpp)
target_include_directories(swivelo_assert PUBLIC ${CMAKE_CURRENT_SOURCE_DIR})

set(SWIVELO_SHARED_SOURCES
  shared/Globals.cpp
  shared/GlobalsProvider.cpp
  shared/Profiler.cpp)

# The program store, VstDocument.cpp, lives in audio/base but belongs to the
# product library (see product.cmake): it reads the product's chunk converter.
set(SWIVELO_AUDIO_BASE_SOURCES
  audio/base/AudioGraph.cpp
  audio/base/AudioNode.cpp
  audio/base/Node.cpp
  audio/base/Parameter.cpp
  audio/base/ParameterConversion.cpp
  audio/base/Port.cpp)

set(SWIVELO_AUDIO_FILTER_SOURCES
  audio/filter/Chamberlin12Db.cpp
  audio/filter/Chamberlin12DbBp.cpp
  audio/filter/Chamberlin12DbHp.cpp
  audio/filter/Chamberlin12DbLp.cpp
  audio/filter/Chamberlin12DbNotch.cpp
  audio/filter/Chamberlin12DbPeak.cpp
  audio/filter/Filter.cpp
  audio/filter/FilterGroup.cpp
  audio/filter/FilterWrapper.cpp
  audio/filter/OnePole.cpp
  audio/filter/OnePoleHp.cpp
  audio/filter/OnePoleLp.cpp
  audio/filter/ParameterSmoother.cpp)

set(SWIVELO_AUDIO_MODULATION_SOURCES
  audio/modulation/CutoffModulation.cpp
  audio/modulation/CutoffModulationMasterLfos.cpp
  audio/modulation/GlobalPitchModulation.cpp
  audio/modulation/GlobalPitchModulationMasterLfos.cpp
  audio/modulation/ModulationControl.cpp
  audio/modulation/ModulationLoops.cpp
  audio/modulation/PanModulation.cpp
  audio/modulation/QuillbendCutoffModulation.cpp
  audio/modulation/QuillbendPanModulation.cpp
  audio/modulation/QuillbendResonanceModulation.cpp
  audio/modulation/QuillbendVolumeModulation.cpp
  audio/modulation/ResonanceModulation.cpp
  audio/modulation/ResonanceModulationMasterLfos.cpp
  audio/modulation/VolumeModulation.cpp
  audio/modulation/VolumeModulationMasterLfos.cpp)

set(SWIVELO_AUDIO_OTHER_SOURCES
  audio/other/Add2Stereo.cpp
  audio/other/AudioMath.cpp
  audio/other/CAllPassFilter.cpp
  audio/other/CAllPassFilterCascade.cpp
  audio/other/CHalfBandFilter.cpp
  audio/other/Eg.cpp
  audio/other/Mixer.cpp
  audio/other/Mult2Arrays.cpp
  audio/other/Osc.cpp
  audio/other/StereoMultScaled.cpp
  audio/other/TimeInfo.cpp
  audio/other/Toggle2Ins.cpp
  audio/other/Wave.cpp
  audio/other/WaveRender.cpp
  audio/other/WaveTables.cpp
  audio/other/WaveVectorPath.cpp
  audio/other/WaveBandlimited.cpp
  audio/other/WaveParameter.cpp)

set(SWIVELO_PLATFORM_FFT_SOURCES
  platform/fft/FFTReal.cpp)

add_library(swivelo_engine STATIC
  ${SWIVELO_SHARED_SOURCES}
  ${SWIVELO_AUDIO_BASE_SOURCES}
  ${SWIVELO_AUDIO_FILTER_SOURCES}
  ${SWIVELO_AUDIO_MODULATION_SOURCES}
  ${SWIVELO_AUDIO_OTHER_SOURCES}
  ${SWIVELO_PLATFORM_FFT_SOURCES})
target_link_libraries(swivelo_engine
  PUBLIC swivelo_assert Threads::Threads
  PRIVATE PkgConfig::FFTW3F ${FFTW3F_THREADS_LIBRARY})
