Attribute VB_Name = "ATTRIB"
ATTRIBUTE VB_NAME="ATTRIB"
option explicit
Public Function Kingaku_INITVAL() As Integer
End Function
