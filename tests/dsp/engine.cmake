# Tests of the block processing and the repeats model.
qm_add_test(repeats_simulator_tests SOURCES RepeatsSimulatorTest.cpp LIBS dsp)
qm_add_test(repeats_worker_tests SOURCES RepeatsWorkerTest.cpp LIBS dsp LABELS threads)
qm_add_test(block_processor_tests SOURCES BlockProcessorTest.cpp LIBS dsp)
# Its own executable: it replaces the global operator new and the mutex lock to count them.
qm_add_test(block_processor_realtime_tests SOURCES BlockProcessorRealtimeTest.cpp AllocationCounter.cpp LIBS dsp)
