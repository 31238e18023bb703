-- A processor for the DAW test: plays the samples handed to it through its shared memory, at the
-- session position handed with them, on every channel; everything else is silence.
ardour {
	["type"] = "dsp",
	name = "QM Test Signal Player",
	category = "Utility",
	license = "MIT",
	author = "Pelloquine",
	description = [[Plays samples from its shared memory at a session position]]
}

-- Shared memory: int 0 the session sample the signal starts at, int 1 its length, floats from 2 on.
local kCapacity = 48000

function dsp_ioconfig ()
	return { { audio_in = -1, audio_out = -1 } }
end

function dsp_init (rate)
	self:shmem ():allocate (2 + kCapacity)
	self:shmem ():clear ()
end

function dsp_run (ins, outs, n_samples)
	local shmem = self:shmem ()
	local start = shmem:atomic_get_int (0)
	local length = shmem:atomic_get_int (1)
	local samples = shmem:to_float (2):array ()
	-- The transport position of the cycle's first sample, while rolling or exporting.
	local first = Session:transport_sample () - start
	for c = 1, #outs do
		local out = outs[c]:array ()
		for i = 1, n_samples do
			local k = first + i - 1
			if k >= 0 and k < length then out[i] = samples[k + 1] else out[i] = 0 end
		end
	end
end
