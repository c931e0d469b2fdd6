Attribute VB_Name = "QX_MSGLT"
Option Explicit
Public Function QX_MsgLibrary() As Integer
'Message Library V5.49
    QX_MsgLibrary = 0
End Function
