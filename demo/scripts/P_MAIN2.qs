; The second town's main event file: one stretch per area, and the two story-flag entries.
; Each enters the place, says a line, steps back out of the door and goes back to the field.

label 0x00
OpEnterPlace
OpShowText 0x0120
OpStepOutOfPlace
OpResetField
end

label 0x01
OpEnterPlace
OpShowText 0x0121
OpStepOutOfPlace
OpResetField
end

label 0x02
OpEnterPlace
OpShowText 0x0122
OpStepOutOfPlace
OpResetField
end

label 0x03
OpEnterPlace
OpShowText 0x0123
OpStepOutOfPlace
OpResetField
end

label 0x04
OpEnterPlace
OpShowText 0x0124
OpStepOutOfPlace
OpResetField
end

label 0x05
OpEnterPlace
OpShowText 0x0125
OpStepOutOfPlace
OpResetField
end

label 0x06
OpEnterPlace
OpShowText 0x0126
OpStepOutOfPlace
OpResetField
end

label 0x07
OpEnterPlace
OpShowText 0x0127
OpStepOutOfPlace
OpResetField
end

label 0x08
OpEnterPlace
OpShowText 0x0128
OpStepOutOfPlace
OpResetField
end

label 0x98
OpShowText 0x0200
OpStepOutOfPlace
OpResetField
end

label 0xA0
OpShowText 0x0201
OpStepOutOfPlace
OpResetField
end
